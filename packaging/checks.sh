# What tools/check-package and packaging/check-install share, sourced by
# both: the project's identity as CMake wrote it, the files the program
# installs, the report lines, and running the program until F ends it (in
# the scripts' scratch directory, $tmp).

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# Sets VERBOS_NAME, VERBOS_VERSION and VERBOS_APP_ID from the identity.sh
# that configuring a build directory writes.
read_identity() {
  if [ ! -f "$1" ]; then
    echo "no $1: configure a build directory first (make package)" >&2
    exit 1
  fi
  . "$1"
}

# The files the program installs, relative to the prefix, in C sort order.
installed_files() {
  {
    for size in $VERBOS_ICON_SIZES; do echo "share/icons/hicolor/${size}x$size/apps/$VERBOS_APP_ID.png"; done
    cat <<LIST
bin/verbos
share/applications/$VERBOS_APP_ID.desktop
share/doc/verbos/README.md
share/doc/verbos/changelog.gz
share/doc/verbos/copyright
share/icons/hicolor/scalable/apps/$VERBOS_APP_ID.svg
share/man/es/man1/verbos.1.gz
share/man/man1/verbos.1.gz
share/metainfo/$VERBOS_APP_ID.metainfo.xml
LIST
  } | LC_ALL=C sort
}

# Runs the command line in $1 in a pseudo-terminal of 80 x 25 and presses F
# until it ends; true when it ended with status 0 after drawing the menu.
# Keys are sent more than once in case the first comes before the program.
runs_and_ends() {
  rm -f "$tmp/screen"
  status=0
  (for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do sleep 0.5; printf F; done) |
    TERM=xterm timeout 60 script -qec "stty rows 25 cols 80; exec $1" /dev/null \
      >"$tmp/screen" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "  $1 ended with status $status" >&2
    return 1
  fi
  grep -aq 'M E N U' "$tmp/screen" || { echo "  $1 drew no menu" >&2; return 1; }
}

# The last line, and the exit status: 1 after any failure.
report() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures failure(s)" >&2
    exit 1
  fi
  echo "$1: all passed"
}
