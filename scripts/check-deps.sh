#!/usr/bin/env bash
# Fails early, naming the missing Debian packages, when something that
# `make demo` or `make test` needs is not installed, rather than letting a
# build or a test fail later with a message about a missing tool.
#
#   check-deps.sh demo|test
set -u
goal=${1:-test}
case $goal in
  demo|test) ;;
  *) echo "usage: check-deps.sh demo|test" >&2; exit 2 ;;
esac
. "$(dirname "$0")/deps.sh"
missing=$(velmark_missing "$goal" | tr '\n' ' ')
missing=${missing% }
if [ -n "$missing" ]; then
  echo "make $goal needs these Debian packages, which are not installed:" >&2
  echo "  $missing" >&2
  # A root shell has no need of sudo, and a minimal image has none.
  as_root=
  [ "$(id -u)" -eq 0 ] || as_root='sudo '
  echo "Install them with: ${as_root}bash scripts/install-deps.sh $goal" >&2
  echo "(or: ${as_root}apt-get install $missing)" >&2
  exit 1
fi
