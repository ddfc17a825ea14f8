#!/usr/bin/env bash
# The checks too heavy for every test run, for a release or after changes to
# the readers and the engine:
#   1. a generated 1 GB document (symbols, macros, imbeds, artwork and
#      conditional lines, a line end every 60 characters or so) through
#      scrivel, with its time and peak memory;
#   2. valgrind over the example project's run of each program: no error
#      and no leak (--error-exitcode=1).
#
#   bash tests/robustness/heavy.sh [BIN_DIR] [SIZE_MB]
#
# BIN_DIR defaults to build/bin (a plain, unsanitized build), SIZE_MB to
# 1024. Exits 1 when a check fails.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
size_mb=${2:-1024}
work=$(mktemp -d "${TMPDIR:-/tmp}/heavy.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
note() { echo "FAIL: $*"; fail=1; }

# ---- 1. A large document ---------------------------------------------------
cd "$work" || exit 2
printf 'imbedded line\n' >part.vel
: >logo.bmp
cat >block.vel <<'VEL'
.nameit symbol=prod text='Velmark Tools'
The &prod. manual describes the :hp1.tools:ehp1. in full; see :m x='a b' 7.
.when 'pro' INSERT
This line is deleted in the standard edition and never written at all.
.when 'pro' DELETE
:artwork name='logo.bmp' align=center.
.im part.vel
Plain text without references, as most lines of a help source are.
VEL
{
  printf '.dm m on\n[&x.|&*1.]\n.dm off\n'
  block_size=$(wc -c <block.vel)
  yes "$(cat block.vel)" | head -n $((size_mb * 1048576 / block_size * 8))
} >doc.vel
echo "document: $(($(wc -c <doc.vel) / 1048576)) MB"
INCLUDE=. /usr/bin/time -f '%e s elapsed, %U s user, peak %M KB' -o time.txt \
  "$bin/scrivel" doc.vel out.vel >messages.txt
code=$?
[ "$code" = 0 ] || note "scrivel ended with exit code $code on the large document"
echo "scrivel: $(cat time.txt), output $(($(wc -c <out.vel) / 1048576)) MB"
blocks=$(grep -c '^Plain text without references' doc.vel)
[ "$(grep -c '^Plain text without references' out.vel)" = "$blocks" ] ||
  note "scrivel lost lines of the large document"
[ "$(grep -c 'see \[a b|7\]$' out.vel)" = "$blocks" ] || note "scrivel lost macro expansions"
rm -f doc.vel out.vel

# ---- 2. valgrind over the example project ---------------------------------
vg() { valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible "$@"; }
examples=$work/examples
cp -r "$root/examples" "$examples"
rm -rf "$examples/out"
mkdir -p "$examples/out/listings" "$examples/out/standard" "$examples/out/pro"
cd "$examples" || exit 2
export INCLUDE=src:include:art:out/listings
vg "$bin/quillet" code/hello.c out/listings >/dev/null || note "valgrind: quillet"
vg "$bin/scrivel" src/manual.scr out/standard/manual.vel -W >/dev/null || note "valgrind: scrivel"
vg "$bin/scrivel" src/manual.scr out/pro/manual.vel -D PRO -V >/dev/null || note "valgrind: scrivel -D PRO -V"
cp "$root/tests/e2e/tallier/convert/in/mydll.def" .
vg "$bin/tallier" mydll.def >/dev/null || note "valgrind: tallier"
printf 'Good @1\nbad line\n' >bad.def
vg "$bin/tallier" bad.def >/dev/null
[ $? = 4 ] || note "valgrind: tallier on a rejected line"
[ "$fail" = 0 ] && echo "heavy: ok"
exit "$fail"
