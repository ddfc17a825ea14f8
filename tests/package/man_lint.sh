#!/usr/bin/env bash
# Lints manual pages twice: with groff's man macros and every warning turned
# on, and with mandoc -Tlint (which, among others, wants a full .TH date).
# Both may report problems as text and still exit 0, so any output at all
# is a failure here.
#
#   man_lint.sh PAGE...
set -u
if [ "$#" -eq 0 ]; then
  echo "man_lint.sh: no manual pages given" >&2
  exit 2
fi
if ! command -v mandoc >/dev/null 2>&1; then
  echo "mandoc is not installed: run scripts/install-deps.sh"
  exit 1
fi
fail=0
for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "$page: missing"
    fail=1
    continue
  fi
  ok=1
  out=$(LC_ALL=C groff -man -ww -z "$page" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ -n "$out" ]; then
    echo "$page: groff exit code $code"
    printf '%s\n' "$out"
    ok=0
  fi
  out=$(LC_ALL=C mandoc -Tlint "$page" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ -n "$out" ]; then
    echo "$page: mandoc exit code $code"
    printf '%s\n' "$out"
    ok=0
  fi
  if [ "$ok" = 1 ]; then
    echo "$page: ok"
  else
    fail=1
  fi
done
exit "$fail"
