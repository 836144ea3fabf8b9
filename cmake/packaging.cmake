# ---- Release files: what `make install` puts in place and the .deb holds ----
# Included by the top-level CMakeLists.txt once the `verbos` target exists.
# Linux: manual pages in English and Spanish, the desktop entry, the icon in
# the hicolor theme, the AppStream metadata, the copyright and changelog, and
# the Debian package (cpack -G DEB). Windows: the icon and version resource
# linked into verbos.exe.

set(VERBOS_MAINTAINER "verbos developers <verbos-devel@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(verbos_packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
# The newest release, written once for the Debian changelog and the
# AppStream metadata, whose newest entries take it with the project's
# version (project() in CMakeLists.txt): its date and what it brings, in
# English and in Spanish. A new version says here what it changes, and the
# templates keep the entry before it, with its own number, date and text.
set(VERBOS_RELEASE_DATE 2026-12-23)
set(VERBOS_RELEASE_NOTE "The first release, under the GNU GPL, version 3 or later.")
set(VERBOS_RELEASE_NOTE_ES "La primera versión, bajo la GPL de GNU, versión 3 o posterior.")
set(verbos_filled ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# A date (YYYY-MM-DD) as a Debian changelog writes it: "Wed, 23 Dec 2026
# 12:00:00 +0000". The weekday by Sakamoto's method, 0 for Sunday.
function(verbos_changelog_date date out)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
    message(FATAL_ERROR "VERBOS_RELEASE_DATE ${date} is not YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  set(shift 0 3 2 5 0 3 5 1 4 6 2 4)
  set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${month} - 1")
  list(GET shift ${index} month_shift)
  list(GET names ${index} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_shift} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  list(GET weekdays ${weekday} weekday_name)
  if(day LESS 10)
    set(day 0${day})
  endif()
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
verbos_changelog_date(${VERBOS_RELEASE_DATE} VERBOS_RELEASE_CHANGELOG_DATE)

if(WIN32)
  # Explorer, the taskbar and the file's Properties read these.
  enable_language(RC)
  set(VERBOS_ICO ${verbos_packaging}/icons/verbos.ico)
  configure_file(${verbos_packaging}/windows/verbos.rc.in ${CMAKE_CURRENT_BINARY_DIR}/verbos.rc @ONLY)
  target_sources(verbos PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/verbos.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/verbos.rc APPEND PROPERTY
               OBJECT_DEPENDS ${VERBOS_ICO})
endif()

if(UNIX AND NOT APPLE)
  find_program(VERBOS_GZIP gzip REQUIRED)
  # Debian wants manual pages and changelogs compressed; -n keeps the name
  # and time out of the header, so the same file always gives the same bytes.
  set(verbos_gzipped "")
  function(verbos_gzip source copy destination)
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${VERBOS_GZIP} -9 -n -f ${copy}
      DEPENDS ${source}
      COMMENT "Compressing ${source}"
      VERBATIM)
    install(FILES ${copy}.gz DESTINATION ${destination})
    set(verbos_gzipped ${verbos_gzipped} ${copy}.gz PARENT_SCOPE)
  endfunction()
  foreach(page verbos.1:man1 verbos.es.1:es/man1)
    string(REPLACE ":" ";" page "${page}")
    list(GET page 0 source)
    list(GET page 1 section_dir)
    verbos_gzip(${CMAKE_CURRENT_SOURCE_DIR}/docs/${source}
                ${CMAKE_CURRENT_BINARY_DIR}/man/${section_dir}/verbos.1 share/man/${section_dir})
  endforeach()
  # A package whose version has no Debian revision is native: its changelog
  # is changelog.gz, not changelog.Debian.gz.
  configure_file(${verbos_packaging}/debian/changelog.in ${verbos_filled}/changelog @ONLY)
  verbos_gzip(${verbos_filled}/changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog share/doc/verbos)
  add_custom_target(verbos_gzipped ALL DEPENDS ${verbos_gzipped})

  configure_file(${verbos_packaging}/${VERBOS_APP_ID}.desktop.in
                 ${verbos_filled}/${VERBOS_APP_ID}.desktop @ONLY)
  install(FILES ${verbos_filled}/${VERBOS_APP_ID}.desktop DESTINATION share/applications)
  configure_file(${verbos_packaging}/${VERBOS_APP_ID}.metainfo.xml.in
                 ${verbos_filled}/${VERBOS_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${verbos_filled}/${VERBOS_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  foreach(size ${VERBOS_ICON_SIZES})
    install(FILES ${verbos_packaging}/icons/verbos-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${VERBOS_APP_ID}.png)
  endforeach()
  install(FILES ${verbos_packaging}/icons/verbos.svg
          DESTINATION share/icons/hicolor/scalable/apps RENAME ${VERBOS_APP_ID}.svg)
  configure_file(docs/copyright ${verbos_filled}/copyright @ONLY)
  install(FILES README.md ${verbos_filled}/copyright DESTINATION share/doc/verbos)

  # Directories in the package and under `make install` whatever the umask.
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "${VERBOS_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERBOS_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VERBOS_HOMEPAGE})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drill of English irregular verbs for Spanish-speaking pupils")
  # CPack puts the summary above this as the package's first line.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "A full-screen, keyboard-only program in the style of a PC text-mode\n"
      "program: a framed menu of four levels, then drills of ten questions,\n"
      "each showing one form of an irregular verb (infinitive, simple past,\n"
      "past participle or Spanish meaning) and asking for the other three.\n"
      "Every answer is marked as soon as it is entered.")
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The package's program is linked dynamically (configure with
  # -DVERBOS_STATIC=OFF), so Debian's own tools work out what it needs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
  # Otherwise the architecture is left to CPack, which asks dpkg.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
# ---- end of the release files -----------------------------------------------
