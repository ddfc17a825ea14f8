#!/usr/bin/env bash
# Installs with `make install` into a scratch DESTDIR, checks what it put
# there, then runs `make uninstall` and checks that no file of the package
# and not its own documentation folder is left, while the shared folders
# keep other packages' files.
#
#   install_check.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR VERSION
#
# The build is taken as it is (make -o release): the test run must not start
# a build of its own. Done twice: with the default PREFIX and with /usr.
set -u
src=$1
build=$2
scratch=$3
version=$4

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

# check_install PREFIX_ARGUMENT PREFIX
check_install() {
  local prefix_arg=$1 prefix=$2
  local dest=$scratch/dest${prefix//\//_}
  rm -rf "$dest"
  mkdir -p "$dest"
  if ! env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
       make -C "$src" -o release install BUILD="$build" DESTDIR="$dest" \
       $prefix_arg >"$dest.install.log" 2>&1; then
    cat "$dest.install.log"
    note "make install $prefix_arg failed"
    return
  fi
  local root=$dest$prefix name
  for name in scrivel quillet tallier; do
    local bin=$root/bin/$name page=$root/share/man/man1/$name.1.gz
    local completion=$root/share/bash-completion/completions/$name
    if [ ! -x "$bin" ]; then
      note "$prefix: no program $bin"
    else
      # Stripped: neither a symbol table nor debugging information.
      if readelf -S -W "$bin" | grep -qE '\.(symtab|debug_info) '; then
        note "$bin is not stripped"
      fi
      # The banner names the release.
      "$bin" 2>&1 | grep -qF "Version $version " ||
        note "$bin: its banner does not name version $version"
    fi
    if ! gzip -t "$page" 2>/dev/null; then
      note "$prefix: no gzipped manual page $page"
    elif ! gzip -dc "$page" | grep -q "^\.TH .* \"velmark-tools $version\" "; then
      note "$page: its .TH line does not name velmark-tools $version"
    fi
    bash -c 'source "$1" && complete -p "$2"' _ "$completion" "$name" \
      >/dev/null 2>&1 || note "$prefix: no completion for $name in $completion"
  done
  # Nothing is installed outside PREFIX.
  local stray
  stray=$(cd "$dest" && find . -type f ! -path ".$prefix/*")
  [ -z "$stray" ] || note "installed outside $prefix: $stray"

  # What else lives there: a file an older release left in the package's
  # own folder, and other packages' files in the shared folders.
  echo old >"$root/share/doc/velmark-tools/README.old"
  echo other >"$root/bin/other-tool"
  echo other >"$root/share/man/man1/other-tool.1.gz"

  if ! env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
       make -C "$src" uninstall BUILD="$build" DESTDIR="$dest" \
       $prefix_arg >"$dest.uninstall.log" 2>&1; then
    cat "$dest.uninstall.log"
    note "make uninstall $prefix_arg failed"
    return
  fi
  # The package's own folder is gone; the shared ones keep the others'.
  local left
  left=$(cd "$dest" && find . ! -type d | sort | tr '\n' ' ')
  [ "$left" = ".$prefix/bin/other-tool .$prefix/share/man/man1/other-tool.1.gz " ] ||
    note "make uninstall $prefix_arg left: $left"
  [ ! -e "$root/share/doc/velmark-tools" ] ||
    note "make uninstall $prefix_arg left the folder share/doc/velmark-tools"
}

rm -rf "$scratch"
mkdir -p "$scratch"
check_install "" /usr/local
check_install PREFIX=/usr /usr
[ "$fail" = 0 ] && echo "install and uninstall ok"
exit "$fail"
