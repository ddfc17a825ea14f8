#!/usr/bin/env bash
# Lints manual pages with groff's man macros and every warning turned on.
# groff reports problems as text but still exits 0, so any output at all is
# a failure here.
#
#   man_lint.sh PAGE...
set -u
if [ "$#" -eq 0 ]; then
  echo "man_lint.sh: no manual pages given" >&2
  exit 2
fi
fail=0
for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "$page: missing"
    fail=1
    continue
  fi
  out=$(LC_ALL=C groff -man -ww -z "$page" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ -n "$out" ]; then
    echo "$page: groff exit code $code"
    printf '%s\n' "$out"
    fail=1
  else
    echo "$page: ok"
  fi
done
exit "$fail"
