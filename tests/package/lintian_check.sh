#!/usr/bin/env bash
# Builds the Debian package from a release build tree and holds it to
# Debian's rules: lintian must report no error and no warning, and no
# hardening tag at any level; the control fields carry the release and the
# maintainer; and every program is built with the distribution's hardening
# (PIE, full RELRO with BIND_NOW, stack protector, fortified functions).
#
#   lintian_check.sh CPACK BUILD_DIR SCRATCH_DIR VERSION MAINTAINER
set -u
cpack=$1
build=$2
scratch=$3
version=$4
maintainer=$5

fail=0
note() { printf 'FAIL: %s\n' "$*"; fail=1; }

for tool in lintian dpkg-deb readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is not installed: run scripts/install-deps.sh"
    exit 1
  fi
done

. "$(dirname "$0")/build_deb.sh"
build_deb "$cpack" "$build" "$scratch"

# The control fields.
got=$(dpkg-deb -f "$deb" Version)
[ "$got" = "$version" ] || note "package version is '$got', expected '$version'"
got=$(dpkg-deb -f "$deb" Maintainer)
[ "$got" = "$maintainer" ] || note "maintainer is '$got', expected '$maintainer'"
case $maintainer in
  *@localhost*|*@*.local\>) note "maintainer address is not a real one: $maintainer" ;;
esac

# lintian: every tag down to information, so the hardening tags show too.
lintian --display-info --pedantic "$deb" >"$scratch/lintian.log" 2>&1
code=$?
cat "$scratch/lintian.log"
grep -E '^[EW]: ' "$scratch/lintian.log" >/dev/null &&
  note "lintian reports errors or warnings"
grep -E '^[A-Z]: [^ ]+: hardening-' "$scratch/lintian.log" >/dev/null &&
  note "lintian reports missing hardening"
# lintian exits non-zero on an error, and on trouble of its own (say it
# could not read the package).
[ "$code" = 0 ] || note "lintian exited with $code"

# The programs' hardening, read off the unpacked files.
root=$scratch/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for name in scrivel quillet tallier; do
  bin=$root/usr/bin/$name
  [ -f "$bin" ] || { note "package lacks usr/bin/$name"; continue; }
  readelf -h "$bin" | grep -qE 'Type: +DYN' || note "$name is not PIE"
  readelf -l -W "$bin" | grep -q GNU_RELRO || note "$name has no RELRO segment"
  readelf -d -W "$bin" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' ||
    note "$name is not bound at start-up (BIND_NOW)"
  syms=$(readelf --dyn-syms -W "$bin")
  grep -q '__stack_chk_fail' <<<"$syms" || note "$name has no stack protector"
  grep -qE '__[a-z_]+_chk(@|$| )' <<<"$syms" ||
    note "$name calls no fortified function"
done

[ "$fail" = 0 ] && echo "lintian and hardening ok"
exit "$fail"
