#!/usr/bin/env bash
# Runs one end-to-end case kept as data and compares what the programs did
# with what the case expects.
#
#   run_case.sh CASE_DIR BIN_DIR LOCALE_DIR
#
# A case folder holds:
#   cmd      shell lines run in a scratch copy of in/ (bash, `set -u`); the
#            programs (scrivel, quillet, tallier) are found on PATH first
#   in/      input files, copied into the scratch folder (may be absent)
#   stdout   expected standard output, byte for byte (absent: empty)
#   exit     expected exit code of the last command (absent: 0)
#   out/     expected files: each must exist in the scratch folder after the
#            run with exactly this content
#   absent   paths (one a line) that must not exist after the run
#   stderr   expected standard error, byte for byte (absent: it must stay
#            empty, since the programs write their messages to standard
#            output unless a case says otherwise)
# In the actual standard output and error the scratch folder's path reads
# @WORK@, so cases can expect absolute names.
set -u
case_dir=$(cd "$1" && pwd)
bin_dir=$2
locale_dir=$3
name=${case_dir##*/e2e/}

work=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
if [ -d "$case_dir/in" ]; then
  cp -a "$case_dir/in/." "$work/run/"
fi

fail=0
note() { printf '%s: %s\n' "$name" "$*"; fail=1; }

(
  cd "$work/run" || exit 99
  export PATH="$bin_dir:$PATH" LOCPATH="$locale_dir"
  unset INCLUDE LC_ALL LANG
  exec bash -u "$case_dir/cmd"
) >"$work/stdout.raw" 2>"$work/stderr" </dev/null
code=$?

sed "s|$work/run|@WORK@|g" "$work/stdout.raw" >"$work/stdout"

want_code=0
[ -f "$case_dir/exit" ] && want_code=$(tr -d ' \n' <"$case_dir/exit")
[ "$code" = "$want_code" ] || note "exit code $code, expected $want_code"

want_stdout="$case_dir/stdout"
[ -f "$want_stdout" ] || want_stdout=/dev/null
if ! cmp -s "$work/stdout" "$want_stdout"; then
  note "standard output differs (- expected, + actual):"
  diff -u "$want_stdout" "$work/stdout" | head -n 60
fi

sed -i "s|$work/run|@WORK@|g" "$work/stderr"
if [ -f "$case_dir/stderr" ]; then
  if ! cmp -s "$work/stderr" "$case_dir/stderr"; then
    note "standard error differs (- expected, + actual):"
    diff -u "$case_dir/stderr" "$work/stderr" | head -n 60
  fi
elif [ -s "$work/stderr" ]; then
  note "standard error is not empty:"
  head -n 40 "$work/stderr"
fi

if [ -d "$case_dir/out" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/out/"}
    if [ ! -f "$work/run/$rel" ]; then
      note "expected output file $rel was not written"
    elif ! cmp -s "$f" "$work/run/$rel"; then
      note "output file $rel differs (- expected, + actual):"
      diff -u "$f" "$work/run/$rel" | head -n 60
    fi
  done < <(find "$case_dir/out" -type f -print0 | sort -z)
fi

if [ -f "$case_dir/absent" ]; then
  while IFS= read -r rel; do
    [ -n "$rel" ] || continue
    [ ! -e "$work/run/$rel" ] || note "$rel exists but must not"
  done <"$case_dir/absent"
fi

[ "$fail" = 0 ] && echo "$name: ok"
exit "$fail"
