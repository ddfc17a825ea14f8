#!/usr/bin/env bash
# Installs the Debian packages that `make demo` or `make test` needs and
# that are not installed yet (as root; CI runs it before `make test`).
#
#   install-deps.sh [demo|test]     (default: test)
set -eu
goal=${1:-test}
case $goal in
  demo|test) ;;
  *) echo "usage: install-deps.sh [demo|test]" >&2; exit 2 ;;
esac
here=$(dirname "$0")
. "$here/deps.sh"
missing=$(velmark_missing "$goal" | tr '\n' ' ')
if [ -z "${missing// /}" ]; then
  echo "install-deps: every package for make $goal is installed"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: installing $missing needs root: sudo bash $0 $goal" >&2
  exit 1
fi
echo "install-deps: installing $missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086  # one word per package
apt-get install -y -q --no-install-recommends $missing
bash "$here/check-deps.sh" "$goal"
