# The Debian packages the project needs, for `make demo` and for `make test`,
# each with the command or file that shows it is installed. Sourced by
# install-deps.sh and check-deps.sh; README.md's "Set-up" names the same
# packages.
#
# One entry a line: PACKAGE WHAT GOAL, where WHAT is a command name or an
# absolute path and GOAL is demo (needed to build and run the example) or
# test (needed by the test suite as well).
velmark_deps() {
  cat <<'LIST'
build-essential g++ demo
make make demo
cmake cmake demo
libgtest-dev /usr/include/gtest/gtest.h test
groff-base groff test
locales /usr/share/i18n/locales/ja_JP test
locales /usr/share/i18n/charmaps/SHIFT_JIS.gz test
dpkg-dev dpkg-shlibdeps test
file file test
binutils readelf test
lintian lintian test
mandoc mandoc test
bash-completion /usr/share/bash-completion/bash_completion test
LIST
}

# velmark_missing GOAL: prints the packages (each once) whose command or
# file is not there, for GOAL demo or test (test includes demo's).
velmark_missing() {
  local goal=$1 package what needed_for
  velmark_deps | while read -r package what needed_for; do
    [ "$goal" = test ] || [ "$needed_for" = demo ] || continue
    case $what in
      /*) [ -e "$what" ] && continue ;;
      *) command -v "$what" >/dev/null 2>&1 && continue ;;
    esac
    echo "$package"
  done | awk '!seen[$0]++'
}
