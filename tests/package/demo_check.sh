#!/usr/bin/env bash
# Runs `make demo` as a new user would, on a fresh copy of the source tree
# with no build yet, and checks that it built the three programs and nothing
# else (no test, fuzz or benchmark program), then ran the example project.
#
#   demo_check.sh SOURCE_DIR SCRATCH_DIR [JOBS]
set -u
src=$1
scratch=$2
jobs=${3:-2}

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

rm -rf "$scratch"
mkdir -p "$scratch/tree"
# The files a clone would hold (tracked, or new and not ignored): no build
# folder and no earlier demo output comes along.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 cp --parents -a -t "$scratch/tree" 2>/dev/null)
else
  (cd "$src" && tar --exclude='./build*' --exclude=./examples/out -cf - .) |
    tar -C "$scratch/tree" -xf -
fi
[ -f "$scratch/tree/Makefile" ] || { echo "FAIL: could not copy $src"; exit 1; }

if ! env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
     make -C "$scratch/tree" demo JOBS="$jobs" >"$scratch/demo.log" 2>&1; then
  tail -n 40 "$scratch/demo.log"
  echo "FAIL: make demo failed"
  exit 1
fi

cd "$scratch/tree" || exit 1
for out in examples/out/standard/manual.vel examples/out/pro/manual.vel \
           examples/out/listings/hello.c.vmk; do
  [ -s "$out" ] || note "make demo wrote no $out"
done
built=$(cd build/bin 2>/dev/null && ls | sort | tr '\n' ' ')
[ "$built" = "quillet scrivel tallier " ] ||
  note "build/bin holds '$built', expected only the three programs"
extra=$(find build -type f \( -name '*_tests' -o -name 'fuzz_*' -o \
          -name 'bench_*' -o -name '*_bench' -o -name '*_test.cc.o' -o \
          -name '*_fuzzer.cc.o' -o -name '*_bench.cc.o' \))
[ -z "$extra" ] || note "make demo built more than the programs: $extra"

[ "$fail" = 0 ] && echo "demo ok: built $built"
exit "$fail"
