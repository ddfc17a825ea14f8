#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined-
# behaviour sanitizers on) and runs each target in turn for a while.
#
#   bash fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 40 (five targets: a few minutes in all).
# FUZZ_BUILD names the build folder (default build-fuzz), FUZZ_JOBS the
# number of compile jobs (default 2). Each target starts from its stored
# corpus (fuzz/corpus/NAME) and grows a working copy under
# FUZZ_BUILD/corpus/NAME, so the stored seeds stay small. A crash, a hang
# (-timeout), runaway memory (-rss_limit_mb) or, for the scrivel targets, a
# run whose counted work exceeds the bound of engine/work_bound.h leaves its
# input in FUZZ_BUILD/findings/NAME and makes the script exit 1; add the
# input to fuzz/corpus/NAME once its cause is mended, so replay keeps it
# mended (the slow-* inputs there are such inputs).
#
# The time limit per input is FUZZ_TIMEOUT seconds (default 10). The
# slowest stored input, a macro expansion cut short at its bound of a
# million lines, takes 0.15 s in the plain build and 3 to 6 s here under
# the sanitizers and coverage. The work bound catches slow paths that a
# time limit would not: a quadratic loop on an 8 KB input is still fast.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-40}
shift || true
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}
timeout=${FUZZ_TIMEOUT:-10}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scrivel_run text_symbols ostring_list quillet_line tallier_line)

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DFUZZ=ON >/dev/null || exit 2
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}") || exit 2

# The Shift-JIS locale that the whole-run target's double-byte inputs use.
locale_dir=$build/locale
if [ ! -d "$locale_dir/ja_JP.SJIS" ]; then
  mkdir -p "$locale_dir"
  localedef --no-warnings=ascii -i ja_JP -f SHIFT_JIS "$locale_dir/ja_JP.SJIS" || exit 2
fi
export LOCPATH=$locale_dir
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for name in "${targets[@]}"; do
  work=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  log=$build/fuzz-$name.log
  echo "== $name: ${seconds}s"
  (cd "$findings" && "$build/bin/fuzz_$name" "$work" "$root/fuzz/corpus/$name" \
      -max_total_time="$seconds" -max_len=8192 -timeout="$timeout" -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/") \
      >"$log" 2>&1
  code=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)' "$log"
  grep -E '#[0-9]+ +(DONE|INITED)' "$log" | tail -n 1
  if [ "$code" -ne 0 ]; then
    echo "   FINDING (exit $code), log: $log"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5
    status=1
  fi
done
exit "$status"
