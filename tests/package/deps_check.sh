#!/usr/bin/env bash
# Checks the dependency check that `make demo` and `make test` start with:
# on a machine without the tools it must stop, name the Debian packages to
# install and the script that installs them; and the README's set-up must
# name every package the check knows of.
#
#   deps_check.sh SOURCE_DIR SCRATCH_DIR
set -u
src=$1
scratch=$2

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

rm -rf "$scratch"
mkdir -p "$scratch/bin"
# A PATH with only what the check itself runs on, so every package that is
# recognised by its command looks missing; the ones recognised by a file
# (headers, locale sources, bash-completion) are still found.
for tool in awk cat dirname id tr; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
bash=$(command -v bash)

# goal|packages that must be named
cases=(
  "demo|build-essential make cmake"
  "test|build-essential make cmake groff-base dpkg-dev file binutils lintian mandoc"
)
for entry in "${cases[@]}"; do
  goal=${entry%%|*}
  read -r -a want <<<"${entry#*|}"
  out=$(PATH=$scratch/bin "$bash" "$src/scripts/check-deps.sh" "$goal" 2>&1)
  code=$?
  [ "$code" = 1 ] || note "$goal: check-deps exited $code with the tools missing"
  for package in "${want[@]}"; do
    grep -qw -- "$package" <<<"$out" || note "$goal: '$package' is not named in: $out"
  done
  grep -qF "scripts/install-deps.sh $goal" <<<"$out" ||
    note "$goal: the message does not name scripts/install-deps.sh: $out"
done
# demo needs none of the test tools.
out=$(PATH=$scratch/bin "$bash" "$src/scripts/check-deps.sh" demo 2>&1)
for package in lintian mandoc groff-base; do
  grep -qw -- "$package" <<<"$out" && note "demo asks for $package"
done

. "$src/scripts/deps.sh"
velmark_deps_goal() { velmark_deps | awk -v p="$1" '$1 == p { print $3 }'; }

# GoogleTest is for the tests alone: the programs build without it.
[ "$(velmark_deps_goal libgtest-dev)" = test ] ||
  note "libgtest-dev is needed for '$(velmark_deps_goal libgtest-dev)', not only for the tests"

# The README's commands run in a root shell, which has no sudo, and tell a
# normal user where sudo goes.
sudo_lines=$(grep -nE '^ {4}(\$ )?sudo ' "$src/README.md")
[ -z "$sudo_lines" ] || note "README.md has commands that begin with sudo: $sudo_lines"
grep -qi 'normal user.*sudo\|sudo.*normal user' <(tr '\n' ' ' <"$src/README.md") ||
  note "README.md does not tell a normal user to use sudo"

# The README's set-up section names every package in its apt-get lines.
setup=$(awk '/^## /{on = ($0 == "## Set-up")} on && /apt-get install/' \
        "$src/README.md")
[ -n "$setup" ] || note "README.md has no apt-get line under '## Set-up'"
for package in $(velmark_deps | awk '{print $1}' | sort -u); do
  grep -qw -- "$package" <<<"$setup" ||
    note "README.md's set-up does not name the package $package"
done

[ "$fail" = 0 ] && echo "dependency check ok"
exit "$fail"
