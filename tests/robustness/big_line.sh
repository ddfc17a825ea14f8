#!/usr/bin/env bash
# Documents without a single line end, generated into a work folder, through
# each program. Each must be processed in pieces (scrivel 2 046, quillet
# 2 599, tallier 1 038 characters a read) with nothing lost, and the peak
# memory must not grow with the input: a run over SIZE megabytes may take
# at most SLACK KB more than the same run over a tenth of it.
#
#   big_line.sh BIN_DIR WORK_DIR [SIZE_MB] [CHECK_MEMORY]
#
# SIZE_MB defaults to 200. CHECK_MEMORY 0 only reports the figures (under
# the address sanitizer the heap keeps freed blocks in quarantine, so its
# figures say nothing about the programs).
set -u
bin=$1
work=$2
size_mb=${3:-200}
check_memory=${4:-1}
slack=4096

fail=0
note() { echo "FAIL: $*"; fail=1; }
rm -rf "$work"
mkdir -p "$work/src" "$work/vmk"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# Peak resident set in KB of one command; its output goes to $work/stdout.
peak() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/stdout"
  local code=$?
  [ "$code" = 0 ] || note "$* ended with exit code $code"
  cat "$work/peak"
}

text() { yes 'The quick brown fox jumps over the lazy dog 0123456789' | tr -d '\n' | head -c "$1"; }
# 1 038 is a multiple of 6, so every tallier read is the same 173 entries.
exports() { yes 'Fn @1 ' | tr -d '\n' | head -c $(($1 / 1038 * 1038)); }

declare -A figures
for mb in $((size_mb / 10)) "$size_mb"; do
  bytes=$((mb * 1048576))

  text "$bytes" >doc.vel
  figures[scrivel.$mb]=$(peak "$bin/scrivel" doc.vel out.vel)
  cmp -s doc.vel out.vel || note "scrivel: output of ${mb} MB differs from its input"
  rm -f out.vel

  mv doc.vel src/big.c
  figures[quillet.$mb]=$(peak "$bin/quillet" src/big.c vmk)
  cmp -s <(fold -b -w 2599 src/big.c; echo) vmk/big.c.vmk ||
    note "quillet: output of ${mb} MB is not the input in lines of 2 599"
  rm -f src/big.c vmk/big.c.vmk

  exports "$bytes" >BIG.DEF
  lines=$((bytes / 1038))
  figures[tallier.$mb]=$(peak "$bin/tallier" BIG.DEF)
  grep -qx "Completed. - $lines export lines written." stdout ||
    note "tallier: ${mb} MB did not report $lines export lines"
  [ "$(sort -u BIG.EXP)" = "'Fn'.1  ," ] || note "tallier: unexpected export lines"
  [ "$(wc -l <BIG.EXP)" = "$lines" ] || note "tallier: EXP file does not hold $lines lines"
  rm -f BIG.DEF BIG.EXP
done

small=$((size_mb / 10))
for program in scrivel quillet tallier; do
  a=${figures[$program.$small]}
  b=${figures[$program.$size_mb]}
  echo "$program: peak ${a} KB for ${small} MB, ${b} KB for ${size_mb} MB"
  if [ "$check_memory" = 1 ] && [ "$b" -gt $((a + slack)) ]; then
    note "$program: peak memory grew by $((b - a)) KB with the input"
  fi
done
[ "$fail" = 0 ] && echo "big_line: ok"
exit "$fail"
