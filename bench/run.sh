#!/usr/bin/env bash
# The benchmark suite: generates the inputs under the build directory, times
# scrivel, quillet and tallier side by side with the tools a help build would
# otherwise use, and prints every median and the ratios we hold the programs
# to. Run it as `make bench` (or `bash bench/run.sh ABS_BUILD_DIR` after a
# build).
#
# Environment:
#   BENCH_QUICK=1   inputs a tenth of the size and fewer runs: a smoke test
#                   of the harness, not figures to quote
#   BENCH_RUNS=N    timed runs per command (default 10; 3 for the slowest
#                   peers)
#   BENCH_ONLY=hostile
#                   only the hostile group: inputs that once made scrivel
#                   quadratic or exponential, each against a benign input
#                   of the same size and shape
#   BENCH_ONLY=converters
#                   only quillet and tallier against their peers
#
# Figures depend on what else the machine is doing: the load average is
# printed before and after, and a ratio is only meaningful within one run.
set -euo pipefail

BUILD=${1:?usage: bash bench/run.sh ABS_BUILD_DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$BUILD/bin
DATA=$BUILD/bench-data
PEERS=$HERE/peers
# quillet's three substitutions, for perl -pe.
PERL_ESCAPE='s/&/&amp./g; s/:/&colon./g; s/#/&numsign./g'

for program in scrivel quillet tallier bench_gen bench_line_writes; do
  [ -x "$BIN/$program" ] || { echo "bench: $BIN/$program is missing; build first (make build)" >&2; exit 2; }
done

# ---- tools --------------------------------------------------------------------

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v m4 >/dev/null || need+=(m4)
command -v mawk >/dev/null || need+=(mawk)
command -v cpp >/dev/null || need+=(cpp)
command -v perl >/dev/null || need+=(perl)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  echo "bench: installing ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: not root; install these packages first: ${need[*]}" >&2
    exit 2
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
have_clang=0
command -v clang >/dev/null && have_clang=1

# ---- sizes ----------------------------------------------------------------------

if [ "${BENCH_QUICK:-0}" = 1 ]; then
  DOC_SMALL=10000 DOC_BIG=100000 SYMS=1000 SYMS_FEW=10 SYMS_MANY=10000
  HDR_HALF=5000 HDR=10000 HDR_DOUBLE=20000
  FILES=200 TREE_BYTES=1700000 EXPORTS=100000 BIG_LINES=100000
  RUNS=${BENCH_RUNS:-3} SLOW_RUNS=2
else
  DOC_SMALL=100000 DOC_BIG=1000000 SYMS=1000 SYMS_FEW=10 SYMS_MANY=100000
  HDR_HALF=50000 HDR=100000 HDR_DOUBLE=200000
  FILES=2000 TREE_BYTES=17000000 EXPORTS=1000000 BIG_LINES=1000000
  RUNS=${BENCH_RUNS:-10} SLOW_RUNS=3
fi
HOSTILE_SCALE=1
[ "${BENCH_QUICK:-0}" = 1 ] && HOSTILE_SCALE=10
ONLY=${BENCH_ONLY:-}
SEED=1

# ---- inputs ---------------------------------------------------------------------

mkdir -p "$DATA"
cd "$DATA"
# One source of BIG_LINES lines, made of the tree's files over and over.
make_big_source() {
  local all rounds=()
  all=$(cat src/* | wc -l)
  for _ in $(seq 1 $((BIG_LINES / all + 1))); do rounds+=(src/*); done
  awk -v n="$BIG_LINES" '{ print } ++c == n { exit }' "${rounds[@]}" > big.c
}
if [ "$ONLY" = converters ]; then
  # The converters' inputs alone, beside whatever else is there.
  stamp="converters-1 $FILES $TREE_BYTES $EXPORTS $BIG_LINES $SEED $(cksum < "$BIN/bench_gen")"
  if [ "$(cat stamp-converters 2>/dev/null)" != "$stamp" ]; then
    echo "bench: generating the converters' inputs in $DATA"
    rm -rf src EXPORTS.DEF big.c
    "$BIN/bench_gen" tree "$FILES" "$TREE_BYTES" "$SEED" src
    "$BIN/bench_gen" exports "$EXPORTS" "$SEED" EXPORTS.DEF
    make_big_source
    echo "$stamp" > stamp-converters
  fi
elif [ "$ONLY" != hostile ]; then
# Regenerate only when the sizes or the generator changed.
stamp="inputs-3 $BIG_LINES $DOC_SMALL $DOC_BIG $SYMS $SYMS_FEW $SYMS_MANY $HDR_HALF $HDR $HDR_DOUBLE $FILES $TREE_BYTES $EXPORTS $SEED $(cksum < "$BIN/bench_gen")"
if [ "$(cat stamp 2>/dev/null)" != "$stamp" ]; then
  echo "bench: generating inputs in $DATA"
  rm -rf ./*
  "$BIN/bench_gen" doc "$DOC_SMALL" "$SYMS" "$SEED" doc-small
  "$BIN/bench_gen" doc "$DOC_BIG" "$SYMS" "$SEED" doc-big
  "$BIN/bench_gen" doc "$DOC_BIG" "$SYMS_FEW" "$SEED" doc-few
  "$BIN/bench_gen" doc "$DOC_BIG" "$SYMS_MANY" "$SEED" doc-many
  rm -f doc-small.c doc-small.m4 doc-few.c doc-few.m4 doc-many.c doc-many.m4
  # The definitions alone, to tell the cost of defining the symbols from
  # the cost of looking them up.
  grep '^\.nameit' doc-few.scr > defs-few.scr
  grep '^\.nameit' doc-many.scr > defs-many.scr
  # The many definitions over the body that uses only the few symbols
  # (their names are among the many): every lookup finds its record in
  # the caches, so this is the document's time with nothing waiting for
  # memory.
  { cat defs-many.scr; grep -v '^\.nameit' doc-few.scr; } > doc-many-hot.scr
  for n in "$HDR_HALF" "$HDR" "$HDR_DOUBLE"; do
    "$BIN/bench_gen" header "$n" "$SEED" "defs-$n.h"
    # A help source that loads the header and uses two of its values.
    printf '.imd defs-%s.h\n:p.Panel &IDH_N0. in colour &CLR_5..\n' "$n" > "imd-$n.scr"
  done
  "$BIN/bench_gen" tree "$FILES" "$TREE_BYTES" "$SEED" src
  "$BIN/bench_gen" exports "$EXPORTS" "$SEED" EXPORTS.DEF
  make_big_source
  echo "$stamp" > stamp
fi
fi
# After the ordinary inputs, whose regeneration empties the folder.
if [ "$ONLY" != converters ]; then
hostile_stamp="hostile-2 $HOSTILE_SCALE $(cksum < "$BIN/bench_gen")"
if [ "$(cat hostile/stamp 2>/dev/null)" != "$hostile_stamp" ]; then
  echo "bench: generating hostile inputs in $DATA/hostile"
  rm -rf hostile
  "$BIN/bench_gen" hostile "$HOSTILE_SCALE" hostile
  echo "$hostile_stamp" > hostile/stamp
fi
fi
mkdir -p out

lines() { wc -l < "$1" | tr -d ' '; }
size_mb() { cat "$@" | wc -c | awk '{ printf "%.1f", $1 / 1e6 }'; }
fail() { echo "bench: $*" >&2; exit 1; }

declare -A MEDIAN CPU
# time_group NAME RUNS [--prepare CMD] [--ignore-failure] -- LABEL CMD [LABEL CMD ...]
time_group() {
  local group=$1 runs=$2
  shift 2
  local prepare=()
  if [ "$1" = --prepare ]; then prepare=(--prepare "$2"); shift 2; fi
  if [ "$1" = --ignore-failure ]; then prepare+=(--ignore-failure); shift; fi
  [ "$1" = -- ] && shift
  local args=()
  while [ $# -gt 0 ]; do
    args+=(-n "$1" "$2")
    shift 2
  done
  echo
  echo "== $group"
  hyperfine --style basic --warmup 1 --runs "$runs" "${prepare[@]}" \
    --export-csv "out/$group.csv" "${args[@]}"
  # command,mean,stddev,median,user,system,min,max (labels hold no comma)
  while IFS=, read -r label _ _ median user system _; do
    [ "$label" = command ] && continue
    MEDIAN[$label]=$median
    CPU[$label]=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.4f", u + s }')
  done < "out/$group.csv"
}

S=$BIN/scrivel

if [ "$ONLY" != hostile ]; then

echo
echo "== inputs"
if [ -z "$ONLY" ]; then
printf '  document        %8s lines  %5s MB  %s symbols (doc-big.scr)\n' "$(lines doc-big.scr)" "$(size_mb doc-big.scr)" "$SYMS"
printf '  small document  %8s lines  %5s MB  %s symbols (doc-small.scr)\n' "$(lines doc-small.scr)" "$(size_mb doc-small.scr)" "$SYMS"
printf '  few / many      %s and %s symbols over the same %s-line body\n' "$SYMS_FEW" "$SYMS_MANY" "$DOC_BIG"
printf '  headers         %s, %s and %s #define lines\n' "$(grep -c '^#define' "defs-$HDR_HALF.h")" "$(grep -c '^#define' "defs-$HDR.h")" "$(grep -c '^#define' "defs-$HDR_DOUBLE.h")"
fi
printf '  source tree     %s files, %s MB (src/)\n' "$(find src -type f | wc -l)" "$(size_mb src/*)"
printf '  export list     %s lines (EXPORTS.DEF)\n' "$(lines EXPORTS.DEF)"
printf '  one source      %s lines, %s MB (big.c)\n' "$(lines big.c)" "$(size_mb big.c)"
[ "$(lines big.c)" = "$BIG_LINES" ] || fail "big.c has $(lines big.c) lines, not $BIG_LINES"

# ---- sanity: every command does its work -----------------------------------------
# A benchmark of a program that fails at once would measure nothing.

echo
echo "== checks"
if [ -z "$ONLY" ]; then
"$BIN/scrivel" doc-small.scr out/check.vel -D PRO > out/check.msg
grep -q 'ERROR' out/check.msg && fail "scrivel reported errors on doc-small.scr: $(grep -m3 ERROR out/check.msg)"
m4 -P -DPRO doc-big.m4 > out/check-m4.txt
"$BIN/scrivel" doc-big.scr out/check-big.vel -D PRO > /dev/null
printf '  output lines: scrivel %s, m4 %s (the same content in two dialects)\n' "$(lines out/check-big.vel)" "$(lines out/check-m4.txt)"
[ "$(lines out/check-big.vel)" = "$(lines out/check-m4.txt)" ] || fail "scrivel and m4 outputs differ in length"
"$BIN/scrivel" "imd-$HDR.scr" out/check-imd.vel > out/check-imd.msg
grep -q 'ERROR' out/check-imd.msg && fail "scrivel reported errors on imd-$HDR.scr"
grep -q '&' out/check-imd.vel && fail "scrivel left a reference unresolved after .imd: $(cat out/check-imd.vel)"
printf '  .imd output: %s\n' "$(cat out/check-imd.vel)"
fi
rm -rf out/q && mkdir out/q && "$BIN/quillet" 'src/*' out/q > /dev/null
[ "$(ls out/q | wc -l)" = "$FILES" ] || fail "quillet wrote $(ls out/q | wc -l) of $FILES files"
rm -rf out/p && mkdir out/p && OUT=out/p perl "$PEERS/escape_tree.pl" src/*
cmp -s out/q/mod0001.c.vmk out/p/mod0001.c.vmk || fail "quillet and the perl peer disagree on mod0001.c"
rm -rf out/pn && mkdir out/pn && OUT=out/pn NOFLUSH=1 perl "$PEERS/escape_tree.pl" src/*
diff -r out/q out/pn > /dev/null || fail "quillet and the perl peer without flush disagree on the tree"
printf '  quillet: %s include files, the same bytes as the perl peers\n' "$FILES"
rm -rf out/b && mkdir out/b && "$BIN/quillet" big.c out/b > /dev/null
perl -pe "$PERL_ESCAPE" big.c > out/big.pl.vmk
cmp -s out/b/big.c.vmk out/big.pl.vmk || fail "quillet and perl -pe disagree on big.c"
printf '  quillet: big.c, the same bytes as perl -pe\n'
rm -rf out/w && mkdir out/w && "$BIN/bench_line_writes" out/w src/*
cmp -s out/w/mod0001.c src/mod0001.c || fail "bench_line_writes did not copy mod0001.c"
if [ -z "$ONLY" ]; then
"$BIN/scrivel" doc-few.scr out/check-few.vel -D PRO > /dev/null
"$BIN/scrivel" doc-many-hot.scr out/check-hot.vel -D PRO > /dev/null
cmp -s out/check-few.vel out/check-hot.vel || fail "doc-many-hot.scr does not give doc-few.scr's output"
printf '  the %s definitions change nothing in the %s-symbol document'"'"'s output\n' "$SYMS_MANY" "$SYMS_FEW"
fi
"$BIN/tallier" EXPORTS.DEF > /dev/null
mawk -f "$PEERS/exports.awk" EXPORTS.DEF > out/EXPORTS.awk
cmp -s EXPORTS.EXP out/EXPORTS.awk || fail "tallier and the awk peer disagree"
mawk -v noflush=1 -f "$PEERS/exports.awk" EXPORTS.DEF > out/EXPORTS.awk
cmp -s EXPORTS.EXP out/EXPORTS.awk || fail "tallier and the awk peer without fflush() disagree"
printf '  tallier: %s export lines, the same bytes as the awk peers\n' "$(lines EXPORTS.EXP)"

# ---- timing -------------------------------------------------------------------

echo
echo "== load before timing: $(uptime)"

if [ -z "$ONLY" ]; then
time_group document "$RUNS" -- \
  "cat" "cat doc-big.scr > out/cat.txt" \
  "scrivel" "$S doc-big.scr out/doc.vel -D PRO" \
  "perl" "perl $PEERS/subst_symbols.pl doc-big.scr > out/doc.pl.txt" \
  "cpp -traditional -P" "cpp -traditional -P -DPRO doc-big.c -o out/doc.trad.txt" \
  "m4" "m4 -P -DPRO doc-big.m4 > out/doc.m4.txt"
peers=("perl" "cpp -traditional -P" "m4")
if [ "$have_clang" = 1 ]; then
  time_group document-clang "$RUNS" -- \
    "clang -E -P" "clang -E -P -DPRO doc-big.c -o out/doc.clang.txt"
  peers+=("clang -E -P")
fi
time_group document-cpp "$SLOW_RUNS" -- \
  "cpp -P" "cpp -P -DPRO doc-big.c -o out/doc.cpp.txt"
peers+=("cpp -P")

time_group symbols "$RUNS" -- \
  "scrivel $SYMS_FEW symbols" "$S doc-few.scr out/few.vel -D PRO" \
  "scrivel $SYMS_MANY symbols" "$S doc-many.scr out/many.vel -D PRO" \
  "scrivel $DOC_SMALL lines" "$S doc-small.scr out/small.vel -D PRO" \
  "scrivel $SYMS_FEW definitions only" "$S defs-few.scr out/defs-few.vel" \
  "scrivel $SYMS_MANY definitions only" "$S defs-many.scr out/defs-many.vel" \
  "scrivel $SYMS_MANY defined $SYMS_FEW used" "$S doc-many-hot.scr out/many-hot.vel -D PRO"

time_group defines "$RUNS" -- \
  "cpp -dM $HDR" "cpp -dM defs-$HDR.h -o out/defs.cpp.txt" \
  "scrivel .imd $HDR_HALF" "$S imd-$HDR_HALF.scr out/imd-half.vel" \
  "scrivel .imd $HDR" "$S imd-$HDR.scr out/imd.vel" \
  "scrivel .imd $HDR_DOUBLE" "$S imd-$HDR_DOUBLE.scr out/imd-double.vel"
fi

time_group tree "$RUNS" --prepare "rm -rf out/t && mkdir out/t" -- \
  "cp -r" "cp -r src out/t/src" \
  "quillet" "$BIN/quillet 'src/*' out/t" \
  "perl tree" "OUT=out/t perl $PEERS/escape_tree.pl src/*" \
  "perl tree no flush" "OUT=out/t NOFLUSH=1 perl $PEERS/escape_tree.pl src/*" \
  "line writes" "$BIN/bench_line_writes out/t src/*"
time_group big "$RUNS" -- \
  "quillet big.c" "$BIN/quillet big.c out/b" \
  "perl -pe big.c" "perl -pe '$PERL_ESCAPE' big.c > out/big.pl.vmk"
time_group tree-sed "$SLOW_RUNS" --prepare "rm -rf out/t && mkdir out/t" -- \
  "sed per file" "sh $PEERS/escape_tree_sed.sh out/t src/*"

time_group exports "$RUNS" -- \
  "cat exports" "cat EXPORTS.DEF > out/exports.txt" \
  "tallier" "$BIN/tallier EXPORTS.DEF" \
  "mawk" "mawk -f $PEERS/exports.awk EXPORTS.DEF > out/EXPORTS.awk" \
  "mawk no fflush" "mawk -v noflush=1 -f $PEERS/exports.awk EXPORTS.DEF > out/EXPORTS.awk"

# ---- peak memory ------------------------------------------------------------------

peak_kb() {  # the largest of three runs' maximum resident set sizes
  local best=0 kb
  for _ in 1 2 3; do
    kb=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
    [ "$kb" -gt "$best" ] && best=$kb
  done
  echo "$best"
}
if [ -z "$ONLY" ]; then
RSS_SMALL=$(peak_kb "$S" doc-small.scr out/small.vel -D PRO)
RSS_BIG=$(peak_kb "$S" doc-big.scr out/doc.vel -D PRO)
fi
fi  # not hostile only

# ---- hostile input ------------------------------------------------------------
# Each kind of input that once made scrivel quadratic or exponential, timed
# against a benign input of the same size and shape (bench_gen hostile).

if [ "$ONLY" != converters ]; then
H=hostile
declare -A HOSTILE_CODE
# The missing name is looked for in ten folders besides.
MISSING_DIRS=$(for i in 0 1 2 3 4 5 6 7 8 9; do printf -- '-I %s/inc%s ' "$H" "$i"; done)
HOSTILE=(
  "amps|lines full of & / plain lines|$H/amps.bad.scr|$H/amps.good.scr"
  "value|2 000 & value x refs / letters|$H/value.bad.scr|$H/value.good.scr|--max-amplification=0|--max-amplification=0"
  "chain|240-symbol chain / its bottom|$H/chain.bad.scr|$H/chain.good.scr"
  "dvalue|-D value of 60 000 & / letters|$H/dvalue.scr|$H/dvalue.scr|--max-amplification=0 -D \"D=\$(cat $H/dvalue.bad.txt)\"|--max-amplification=0 -D \"D=\$(cat $H/dvalue.good.txt)\""
  "undef|&&&X... 15 deep undefined / plain|$H/undef.bad.scr|$H/undef.good.scr"
  "deep|nested past the depth limit / plain|$H/deep.bad.scr|$H/deep.good.scr"
  "rename|.aa renames / other directives|$H/rename.bad.scr|$H/rename.good.scr"
  "attrs|1 000 attributes / none|$H/attrs.bad.scr|$H/attrs.good.scr"
  "colon|: tags, macro of that letter / none|$H/colon.bad.scr|$H/colon.good.scr"
  "collide|20 000 colliding names / ordinary|$H/collide.bad.scr|$H/collide.good.scr"
  "imbeds|1 000 000 imbeds / lines in place|$H/imbeds.bad.scr|$H/imbeds.good.scr"
  # Inputs that write (or hold) far more than they read: stopped by the
  # amplification bound, or by a resolution's budget for its messages.
  "warnings|-W: 40 refs to 200 refs to 1 000 & / letters|$H/warnings.bad.scr|$H/warnings.good.scr|-W|-W"
  "nested|-W: &x... 16 deep undefined / plain|$H/nested.bad.scr|$H/nested.good.scr|-W|-W"
  "bigvalue|1 000 refs to a 400 KB value / to 2 KB|$H/bigvalue.bad.scr|$H/bigvalue.good.scr"
  "twolevel|macros 100 x 100 lines, 100 refs / 1 x|$H/twolevel.bad.scr|$H/twolevel.good.scr"
  "macromem|5 000 imbeds of 1 000 macros / symbols|$H/macromem.bad.scr|$H/macromem.good.scr"
  "missing|95 000 imbeds of a missing file, 10 -I / text|$H/missing.bad.scr|$H/missing.good.scr|$MISSING_DIRS|$MISSING_DIRS"
)
# Imbeds are found in the current folder or on INCLUDE.
export INCLUDE=$DATA/$H
echo
echo "== load before the hostile group: $(uptime)"
for entry in "${HOSTILE[@]}"; do
  IFS='|' read -r kind _ bad good bad_options good_options <<< "$entry"
  runs=$RUNS
  [ "$kind" = imbeds ] && runs=$SLOW_RUNS
  # hyperfine runs each command line through a shell, so the -D values
  # are read from their files there.
  # One run of each outside the timing, for the messages and the exit code
  # of the hostile input (8 where a bound stops it), and to see that the
  # benign one is still processed whole.
  code=0
  sh -c "$S $bad out/h-$kind.vel ${bad_options:-}" > "out/h-$kind.msg" 2>&1 || code=$?
  HOSTILE_CODE[$kind]=$code
  sh -c "$S $good out/h-$kind-good.vel ${good_options:-}" > "out/h-$kind-good.msg" 2>&1 ||
    fail "the benign input of $kind ended with exit code $?"
  time_group "hostile-$kind" "$runs" --ignore-failure -- \
    "$kind hostile" "$S $bad out/h-$kind.vel ${bad_options:-}" \
    "$kind benign" "$S $good out/h-$kind-good.vel ${good_options:-}"
done
# The exponential imbed tree must end within a minute: at once, by the
# amplification bound (exit code 8), and without that bound by the bound on
# the files a run opens (exit code 0).
echo
echo "== hostile-tree: 41 files, each imbedding the next twice (limit 60 s)"
set +e
bound_start=$(date +%s.%N)
timeout 60 "$S" "$H/tree00.scr" out/h-tree.vel > out/h-tree-bound.msg 2>&1
TREE_BOUND_CODE=$?
TREE_BOUND_SECONDS=$(awk -v a="$bound_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
tree_start=$(date +%s.%N)
timeout 60 "$S" "$H/tree00.scr" out/h-tree.vel --max-amplification=0 > out/h-tree.msg 2>&1
TREE_CODE=$?
set -e
TREE_SECONDS=$(awk -v a="$tree_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
TREE_LAST=$(grep -v 'Imbedding' out/h-tree.msg | grep -m1 ERROR || true)
grep -q 'Imbed file not found' out/h-tree.msg && fail "the imbed tree's files were not found"
grep -q 'Imbed file not found' out/h-imbeds.msg 2>/dev/null && fail "small.scr was not found"
printf '  amplification bound: exit code %s after %s s: %s\n' "$TREE_BOUND_CODE" "$TREE_BOUND_SECONDS" "$(grep -m1 'Amplification bound' out/h-tree-bound.msg || echo 'no bound reported')"
printf '  --max-amplification=0: exit code %s after %s s%s\n' "$TREE_CODE" "$TREE_SECONDS" "$( [ "$TREE_CODE" = 124 ] && echo ' (stopped at the limit)')"
printf '  first error: %s\n' "${TREE_LAST:-none}"
fi  # not converters only

echo
echo "== load after timing: $(uptime)"

# ---- summary -----------------------------------------------------------------

echo
echo "== times (s): median wall clock, and mean CPU (user + system) of the same runs"
printf '  %-28s %8s %8s\n' "" "wall" "cpu"
for label in "${!MEDIAN[@]}"; do
  printf '  %-28s %8.3f %8.3f\n' "$label" "${MEDIAN[$label]}" "${CPU[$label]}"
done | sort
if [ -z "$ONLY" ]; then
printf '  %-28s %8s KB (%s lines)\n' "scrivel peak RSS" "$RSS_SMALL" "$DOC_SMALL"
printf '  %-28s %8s KB (%s lines)\n' "scrivel peak RSS" "$RSS_BIG" "$DOC_BIG"
fi

missed=0
# verdict NUMERATOR DENOMINATOR LIMIT: the ratio, the limit and met/MISSED
verdict() {
  awk -v a="$1" -v b="$2" -v l="$3" \
    'BEGIN { r = a / b; printf "%7.3f  (<= %-5s %-6s)", r, l, (r <= l ? "met" : "MISSED") }'
}
# ratio LABEL LIMIT NUMERATOR-LABEL DENOMINATOR-LABEL [CPU-DENOMINATOR-LABEL]:
# the ratio of the wall-clock medians, which the target is about, and
# beside it the ratio of the CPU times, which a busy machine disturbs less.
ratio() {
  local wall cpu
  wall=$(verdict "${MEDIAN[$3]}" "${MEDIAN[$4]}" "$2")
  cpu=$(verdict "${CPU[$3]}" "${CPU[${5:-$4}]}" "$2")
  printf '  %-50s %s   cpu %s\n' "$1" "$wall" "${cpu%%(*}"
  case $wall in *MISSED*) missed=$((missed + 1)) ;; esac
}

echo
echo "== ratios (wall-clock medians decide; the CPU-time ratio is beside them)"
if [ -z "$ONLY" ]; then
# The fastest peer that substitutes, by wall clock and by CPU time.
fastest=${peers[0]} fastest_cpu=${peers[0]}
for p in "${peers[@]}"; do
  awk -v a="${MEDIAN[$p]}" -v b="${MEDIAN[$fastest]}" 'BEGIN { exit !(a < b) }' && fastest=$p
  awk -v a="${CPU[$p]}" -v b="${CPU[$fastest_cpu]}" 'BEGIN { exit !(a < b) }' && fastest_cpu=$p
done

ratio "scrivel / fastest peer ($fastest; by cpu $fastest_cpu)" 0.333 scrivel "$fastest" "$fastest_cpu"
ratio "scrivel / cat, $DOC_BIG lines" 5 scrivel cat
ratio "scrivel $SYMS_MANY symbols / $SYMS_FEW symbols" 1.3 "scrivel $SYMS_MANY symbols" "scrivel $SYMS_FEW symbols"
ratio "scrivel .imd $HDR / cpp -dM $HDR" 1 "scrivel .imd $HDR" "cpp -dM $HDR"
ratio "scrivel .imd $HDR / .imd $HDR_HALF (doubling N)" 2.3 "scrivel .imd $HDR" "scrivel .imd $HDR_HALF"
ratio "scrivel .imd $HDR_DOUBLE / .imd $HDR (doubling N)" 2.3 "scrivel .imd $HDR_DOUBLE" "scrivel .imd $HDR"
rss=$(verdict "$RSS_BIG" "$RSS_SMALL" 1.1)
printf '  %-50s %s\n' "scrivel peak RSS $DOC_BIG / $DOC_SMALL lines" "$rss"
case $rss in *MISSED*) missed=$((missed + 1)) ;; esac
echo
awk -v many="${MEDIAN[scrivel $SYMS_MANY symbols]}" -v few="${MEDIAN[scrivel $SYMS_FEW symbols]}" \
  -v dmany="${MEDIAN[scrivel $SYMS_MANY definitions only]}" -v dfew="${MEDIAN[scrivel $SYMS_FEW definitions only]}" \
  -v s="$SYMS_MANY" -v f="$SYMS_FEW" \
  'BEGIN { printf "  for explanation: defining the %d symbols alone takes %.3f s; without the definitions, the %d-symbol document takes %.2f x the time of the %d-symbol one\n", s, dmany, s, (many - dmany) / (few - dfew), f }'
awk -v hot="${MEDIAN[scrivel $SYMS_MANY defined $SYMS_FEW used]}" -v few="${MEDIAN[scrivel $SYMS_FEW symbols]}" \
  -v s="$SYMS_MANY" -v f="$SYMS_FEW" \
  'BEGIN { printf "  for explanation: with the %d definitions but references to %d of them (no lookup waits for memory) the document takes %.2f x the time of the %d-symbol one\n", s, f, hot / few, f }'
awk -v a="${MEDIAN[scrivel $DOC_SMALL lines]}" -v b="${MEDIAN[scrivel]}" \
  -v big="$DOC_BIG" -v small="$DOC_SMALL" \
  'BEGIN { printf "  for scale: scrivel on %d lines takes %.2f x the time of %d lines (linear: %d)\n", big, b / a, small, big / small }'
fi  # the whole suite
if [ "$ONLY" != hostile ]; then
# The converters write their temporary files in blocks; the peers that
# flush every line show what a write(2) per line would cost.
ratio "quillet $BIG_LINES lines / perl -pe (no flush)" 0.5 "quillet big.c" "perl -pe big.c"
ratio "quillet tree / perl (one process, no flush)" 0.7 quillet "perl tree no flush"
ratio "quillet tree / perl (one process, per-line flush)" 0.5 quillet "perl tree"
ratio "quillet tree / sed per file" 0.1 quillet "sed per file"
ratio "tallier / mawk without fflush()" 0.5 tallier "mawk no fflush"
ratio "tallier / mawk with fflush()" 1 tallier mawk
echo
awk -v w="${MEDIAN[line writes]}" -v q="${MEDIAN[quillet]}" -v p="${MEDIAN[perl tree]}" \
  'BEGIN { printf "  for explanation: one write(2) per line and nothing else (what a per-line flush costs) takes %.3f s, %.2f x the flushing perl; quillet takes %.3f s in all\n", w, w / p, q }'
fi  # not hostile only

if [ "$ONLY" != converters ]; then
echo
echo "== hostile input (each against benign input of the same size and shape)"
printf '  %-50s %9s %9s\n' "" "hostile" "benign"
for entry in "${HOSTILE[@]}"; do
  IFS='|' read -r kind what _ _ <<< "$entry"
  printf '  %-50s %9.4f %9.4f  exit %s\n' "$what (s)" "${MEDIAN[$kind hostile]}" "${MEDIAN[$kind benign]}" "${HOSTILE_CODE[$kind]}"
done
for entry in "${HOSTILE[@]}"; do
  IFS='|' read -r kind what _ _ <<< "$entry"
  ratio "$what" 3 "$kind hostile" "$kind benign"
done
tree_verdict=met
awk -v t="$TREE_SECONDS" 'BEGIN { exit !(t < 60) }' && [ "$TREE_CODE" = 0 ] || tree_verdict=MISSED
awk -v t="$TREE_BOUND_SECONDS" 'BEGIN { exit !(t < 60) }' && [ "$TREE_BOUND_CODE" = 8 ] || tree_verdict=MISSED
printf '  %-50s exit %s in %s s, unbounded exit %s in %s s (8, then 0, within 60 s: %s)\n' "41-file imbed tree" "$TREE_BOUND_CODE" "$TREE_BOUND_SECONDS" "$TREE_CODE" "$TREE_SECONDS" "$tree_verdict"
[ "$tree_verdict" = met ] || missed=$((missed + 1))
fi  # not converters only
echo "  $missed target(s) missed"
