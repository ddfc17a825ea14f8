#!/usr/bin/env bash
# How many write(2) calls the converters make for their output, told by the
# fault shim (fault_shim.c): a run whose Nth write is to fail leaves the
# shim's mark only when it makes at least N writes.
#
#   write_counts.sh SHIM BIN_DIR
#
# Into a temporary file, which nobody reads before the rename, 2 000 lines
# go in one write; into a FIFO, where a reader watches them come, each line
# goes in a write of its own.
set -u
shim=$1
bin_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/write-counts.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

lines=2000
mkdir src vmk fifo
for i in $(seq 1 "$lines"); do printf 'int f%d(void) { return a && b; }\n' "$i"; done >src/a.c
for i in $(seq 1 "$lines"); do printf '  Func%d @%d\n' "$i" "$i"; done >FILE.DEF
cp FILE.DEF fifo/FILE.DEF
mkfifo fifo/a.c.vmk fifo/FILE.EXP

# met N COMMAND...: true when COMMAND, run with its Nth write failing, met
# that fault.
met() {
  local n=$1
  shift
  rm -f mark
  LD_PRELOAD=$shim FAULT_CALL=write FAULT_N=$n FAULT_MARK=$work/mark "$@" >/dev/null 2>&1
  [ -e mark ]
}

# Into temporary files: no second write.
if met 2 "$bin_dir/quillet" src/a.c vmk; then
  note "quillet wrote $lines lines to a temporary file in more than one write"
elif [ "$(wc -l <vmk/a.c.vmk)" != "$lines" ]; then
  note "quillet's include file lacks lines"
fi
if met 2 "$bin_dir/tallier" FILE.DEF; then
  note "tallier wrote $lines lines to a temporary file in more than one write"
elif [ "$(wc -l <FILE.EXP)" != "$lines" ]; then
  note "tallier's EXP file lacks lines"
fi

# Into FIFOs: a write for every line.
cat fifo/a.c.vmk >/dev/null &
met "$lines" "$bin_dir/quillet" src/a.c fifo || note "quillet wrote $lines lines to a FIFO in fewer writes"
wait
cat fifo/FILE.EXP >/dev/null &
met "$lines" "$bin_dir/tallier" fifo/FILE.DEF || note "tallier wrote $lines lines to a FIFO in fewer writes"
wait

[ "$fail" = 0 ] && echo "write counts ok"
exit "$fail"
