#!/usr/bin/env bash
# Systematic fault test: runs each program on a small example with its Nth
# read, write, close, rename, open or link failing (fault_shim.c, preloaded), for
# N = 1, 2, ... until a run completes without meeting its fault. Every
# faulted run must end with a message, a non-zero exit code, every old
# target exactly as it was and no file left over; the complete run must
# exit 0 with the targets written as a run without the shim writes them.
#
#   run_faults.sh SHIM BIN_DIR
#
# A case is one line at the end of this file:
#   fault_case NAME KINDS TARGETS COMMAND...
# NAME names the example folder examples/NAME, copied afresh for every run
# (it holds the inputs and the old targets; a target it lacks must still be
# missing after a faulted run); KINDS are the calls to fail;
# TARGETS the files the run writes, relative to the example; COMMAND runs
# in the copy.
set -u
shim=$1
bin_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/faults.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The messages faulted runs must add to what a clean run says.
message='Cannot|ERROR'
# More calls of one kind than any example makes: a run that never
# completes is a fault of its own.
most=10000

failed=0
passed=0
note() { printf '%s\n' "$*"; failed=$((failed + 1)); }

# A fresh copy of the example in $scratch/run; the expected files and
# listing stay beside it.
fresh() {
  rm -rf "$scratch/run" "$scratch/mark"
  mkdir "$scratch/run"
  cp -a "$here/examples/$1/." "$scratch/run/"
}

fault_case() {
  local name=$1 kinds=$2 targets=$3
  shift 3
  local kind n code t ok

  # A clean run tells what the targets become and what is said.
  fresh "$name"
  (cd "$scratch/run" && find . | sort) >"$scratch/listing"
  (cd "$scratch/run" && "$@") >"$scratch/clean.out" 2>&1
  code=$?
  [ "$code" = 0 ] || { note "$name: the run without faults ended with $code"; return; }
  rm -rf "$scratch/clean" && mkdir "$scratch/clean"
  for t in $targets; do
    mkdir -p "$scratch/clean/$(dirname "$t")"
    cp "$scratch/run/$t" "$scratch/clean/$t"
    cmp -s "$scratch/run/$t" "$here/examples/$name/$t" && note "$name: $t was not rewritten"
  done

  for kind in $kinds; do
    n=1
    while :; do
      fresh "$name"
      (cd "$scratch/run" &&
        LD_PRELOAD=$shim FAULT_CALL=$kind FAULT_N=$n FAULT_MARK=$scratch/mark "$@") \
        >"$scratch/out" 2>&1
      code=$?
      local what="$name, $kind $n"
      ok=1
      if [ ! -e "$scratch/mark" ]; then
        # Past the last call of this kind: the run is complete.
        [ "$n" -gt 1 ] || { note "$name: never calls $kind, so nothing was tested"; break; }
        [ "$code" = 0 ] || { note "$what: the complete run ended with $code"; ok=0; }
        for t in $targets; do
          cmp -s "$scratch/run/$t" "$scratch/clean/$t" || { note "$what: $t differs from a clean run's"; ok=0; }
        done
        [ "$ok" = 1 ] && passed=$((passed + 1))
        printf '%s: %d faulted runs, then complete\n' "$name, $kind" "$((n - 1))"
        break
      fi
      [ "$code" != 0 ] || { note "$what: exit code 0 after the fault"; ok=0; }
      grep -vxF -f "$scratch/clean.out" "$scratch/out" | grep -Eq "$message" ||
        { note "$what: no message about the fault:"; sed 's/^/    /' "$scratch/out"; ok=0; }
      for t in $targets; do
        if [ -e "$here/examples/$name/$t" ]; then
          cmp -s "$scratch/run/$t" "$here/examples/$name/$t" || { note "$what: $t was changed"; ok=0; }
        elif [ -e "$scratch/run/$t" ]; then
          note "$what: $t was made"; ok=0
        fi
      done
      (cd "$scratch/run" && find . | sort) | cmp -s - "$scratch/listing" ||
        { note "$what: files left over or missing:"; (cd "$scratch/run" && find . | sort) | diff "$scratch/listing" - | sed 's/^/    /'; ok=0; }
      [ "$ok" = 1 ] && passed=$((passed + 1))
      n=$((n + 1))
      [ "$n" -le "$most" ] || { note "$name, $kind: no complete run after $most faults"; break; }
    done
  done
}

fault_case quillet "read write close rename open link" "vmk/a.c.vmk" "$bin_dir/quillet" 'src/*.c' vmk
fault_case quillet-new "read write close open link" "vmk/a.c.vmk" "$bin_dir/quillet" 'src/*.c' vmk
fault_case tallier "read write close rename open link" "MYDLL.EXP" "$bin_dir/tallier" mydll.def
# Without -E: a read that fails, or an imbed or define file that cannot be
# opened for want of descriptors, fails the run all the same.
fault_case scrivel "read write close rename open link" "out.vel" \
  "$bin_dir/scrivel" doc.scr out.vel -D t=Faults
# With a dependency file the two outputs are put in place one after the
# other, so only the faults before that are held to leaving both old.
fault_case scrivel "read write open" "out.vel out.d" \
  "$bin_dir/scrivel" doc.scr out.vel -E -MF out.d -D t=Faults

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
