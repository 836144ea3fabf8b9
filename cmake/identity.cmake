# ---- The project's identity, in every build, the web page's too -------------
# Included by the top-level CMakeLists.txt after project(), whose name and
# version are the project's. The app id is the identity where Debian and
# AppStream ask for one. It names the desktop entry, icon and metadata
# files, so changing it later renames them.
set(VERBOS_APP_ID io.github.verbos_devel.verbos)
# The name the page and the installed web app show, in their language.
set(VERBOS_DISPLAY_NAME "Verbos irregulares ingleses")
# The name where one word is all there is room for: the desktop's menus,
# the software centres' lists, the Windows program's file properties.
set(VERBOS_SHORT_NAME "Verbos")
# Where the project lives: its releases (/releases) and its issues
# (/issues) are below it, for the packages' metadata and the README.
set(VERBOS_HOMEPAGE https://github.com/verbos-devel/verbos)
# The icon's sizes in pixels, smallest first: the PNG files drawn from
# packaging/icons/verbos.svg, the icon theme's folders they are installed
# in, and the images of verbos.ico.
set(VERBOS_ICON_SIZES 16 32 48 64 128 256)
# What the web page and its packages may weigh, in bytes: the page, plain
# and gzipped, for a pupil's first load on a slow school network; the app's
# folder for a school's web space; the SCORM package for a platform's
# upload. The page's tests and tools/check-package fail past them, the
# benchmark shows them as its targets, and the README's figures are held
# against them.
set(VERBOS_PAGE_BUDGET 65536)
set(VERBOS_PAGE_GZIP_BUDGET 28672)
set(VERBOS_APP_BUDGET 102400)
set(VERBOS_SCORM_BUDGET 40960)
# The oldest browsers the page runs in, as the bundler names them: those of
# school devices that no longer update (iPads of 2013-2014 stay on Safari
# 12.1; Chromebooks and Android tablets on Chrome 80 and later; Firefox ESR
# 78). The page's script is lowered to them when it is bundled, and its
# tests hold what it uses against them.
set(VERBOS_BROWSERS chrome80 firefox78 safari12.1)
# How the SCORM package's folder is zipped: quiet, no extra attributes, no
# entries for directories, which some platforms' unpackers refuse.
set(VERBOS_SCORM_ZIP_OPTIONS "-q -X -D -r")

# The identity once more, as shell assignments, for what works outside
# CMake: the Makefile names the release files after it, and the scripts
# that check them (tools/check-package, packaging/check-install) and the
# page's tests read it rather than write it again.
list(JOIN VERBOS_ICON_SIZES " " verbos_icon_sizes)
list(JOIN VERBOS_BROWSERS " " verbos_browsers)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/identity.sh @ONLY CONTENT [[
# Written by CMake from project() and cmake/identity.cmake.
VERBOS_NAME=@PROJECT_NAME@
VERBOS_VERSION=@PROJECT_VERSION@
VERBOS_APP_ID=@VERBOS_APP_ID@
VERBOS_DISPLAY_NAME='@VERBOS_DISPLAY_NAME@'
VERBOS_SHORT_NAME='@VERBOS_SHORT_NAME@'
VERBOS_HOMEPAGE=@VERBOS_HOMEPAGE@
VERBOS_ICON_SIZES='@verbos_icon_sizes@'
VERBOS_PAGE_BUDGET=@VERBOS_PAGE_BUDGET@
VERBOS_PAGE_GZIP_BUDGET=@VERBOS_PAGE_GZIP_BUDGET@
VERBOS_APP_BUDGET=@VERBOS_APP_BUDGET@
VERBOS_SCORM_BUDGET=@VERBOS_SCORM_BUDGET@
VERBOS_SCORM_ZIP_OPTIONS='@VERBOS_SCORM_ZIP_OPTIONS@'
VERBOS_BROWSERS='@verbos_browsers@'
]])
