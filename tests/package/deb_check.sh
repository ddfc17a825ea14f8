#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it holds, then
# unpacks it into a throw-away root and runs the programs from there.
#
#   deb_check.sh CPACK BUILD_DIR SCRATCH_DIR
#
# Exits 77 (skipped) only when cpack or dpkg-deb is not installed.
set -u
cpack=$1
build=$2
scratch=$3

if [ ! -x "$cpack" ] || ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "skipped: cpack or dpkg-deb is not installed"
  exit 77
fi

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

. "$(dirname "$0")/build_deb.sh"
build_deb "$cpack" "$build" "$scratch"

# What the package holds.
pkg=$(dpkg-deb -f "$deb" Package)
[ "$pkg" = velmark-tools ] || note "package name is '$pkg'"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/contents"
for path in \
    ./usr/bin/scrivel ./usr/bin/quillet ./usr/bin/tallier \
    ./usr/share/man/man1/scrivel.1.gz ./usr/share/man/man1/quillet.1.gz \
    ./usr/share/man/man1/tallier.1.gz \
    ./usr/share/bash-completion/completions/scrivel \
    ./usr/share/bash-completion/completions/quillet \
    ./usr/share/bash-completion/completions/tallier; do
  grep -qxF -- "$path" "$scratch/contents" || note "package lacks $path"
done

# The unpacked programs run.
root=$scratch/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
bin=$root/usr/bin

# expect NAME EXIT TEXT ARGS...: runs the unpacked program with ARGS in the
# scratch folder and wants that exit code and TEXT in its standard output.
expect() {
  local name=$1 want=$2 text=$3
  shift 3
  local out code
  out=$(cd "$scratch" && "$bin/$name" "$@" 2>&1)
  code=$?
  [ "$code" = "$want" ] || note "$name $*: exit code $code, expected $want"
  grep -qF -- "$text" <<<"$out" || note "$name $*: no '$text' in: $out"
}
expect scrivel 8 "Syntax: scrivel filein fileout"
expect scrivel 8 "VELCOMP Preprocessor"
expect quillet 1 "Usage: quillet Sourcefile(s)... vmk-directory"
expect tallier 1 "Usage: TALLIER [-f] [-n] DEF-File"

# And do their work: one small conversion each.
printf 'Built by &who..\n' >"$scratch/in.scr"
expect scrivel 0 "VELCOMP Preprocessor" in.scr out.vel -D who=scrivel
[ "$(cat "$scratch/out.vel" 2>/dev/null)" = "Built by scrivel." ] ||
  note "scrivel wrote '$(cat "$scratch/out.vel" 2>/dev/null)'"

mkdir -p "$scratch/vmk"
printf 'a::b # c && d\n' >"$scratch/src.c"
expect quillet 0 "." "$scratch/src.c" "$scratch/vmk"
[ "$(cat "$scratch/vmk/src.c.vmk" 2>/dev/null)" = \
  "a&colon.&colon.b &numsign. c &amp.&amp. d" ] ||
  note "quillet wrote '$(cat "$scratch/vmk/src.c.vmk" 2>/dev/null)'"

printf 'Func @1\n' >"$scratch/LIB.DEF"
expect tallier 0 "Completed. - 1 export lines written." LIB.DEF
[ "$(cat "$scratch/LIB.EXP" 2>/dev/null)" = "'Func'.1 ," ] ||
  note "tallier wrote '$(cat "$scratch/LIB.EXP" 2>/dev/null)'"

# The completion script loads and registers all three programs.
for name in scrivel quillet tallier; do
  bash -c 'source "$1" && complete -p "$2"' _ \
    "$root/usr/share/bash-completion/completions/$name" "$name" \
    >/dev/null 2>&1 || note "completion for $name does not load"
done

[ "$fail" = 0 ] && echo "package ok"
exit "$fail"
