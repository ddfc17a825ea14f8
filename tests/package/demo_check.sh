#!/usr/bin/env bash
# Runs `make demo` as a new user would, on a fresh copy of the source tree
# with no build yet, and checks that it built the three programs and nothing
# else (no test, fuzz or benchmark program), then ran the example project.
# GoogleTest is kept out of CMake's reach throughout, as on a machine
# without it: `make demo`, `make install` and `make package` in that tree
# must need none of it.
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

# CMake as on a machine without GoogleTest: every configure step finds
# neither the package's CMake files nor its headers and libraries.
real_cmake=$(command -v cmake)
cat >"$scratch/cmake" <<EOF
#!/bin/sh
case " \$* " in
  *" -S "*) exec "$real_cmake" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "\$@" ;;
esac
exec "$real_cmake" "\$@"
EOF
chmod +x "$scratch/cmake"
run_make() {  # run_make LOG TARGET [VARIABLE=VALUE...]
  local log=$1
  shift
  env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
    make -C "$scratch/tree" "$@" JOBS="$jobs" CMAKE="$scratch/cmake" >"$scratch/$log" 2>&1
}
if ! run_make demo.log demo; then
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

# Installing and packaging from that build.
stage=$scratch/stage
if ! run_make install.log install DESTDIR="$stage" PREFIX=/usr; then
  tail -n 40 "$scratch/install.log"
  note "make install failed without GoogleTest"
else
  for program in scrivel quillet tallier; do
    [ -x "$stage/usr/bin/$program" ] || note "make install put no $program into $stage/usr/bin"
  done
fi
if ! run_make package.log package; then
  tail -n 40 "$scratch/package.log"
  note "make package failed without GoogleTest"
else
  ls build/velmark-tools_*.deb >/dev/null 2>&1 || note "make package wrote no .deb into build/"
fi

[ "$fail" = 0 ] && echo "demo, install and package ok without GoogleTest: built $built"
exit "$fail"
