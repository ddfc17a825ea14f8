# Sourced by the package checks: builds the .deb of BUILD_DIR into
# SCRATCH_DIR/out with cpack and sets `deb` to its path, or ends the check.
#
#   build_deb CPACK BUILD_DIR SCRATCH_DIR
build_deb() {
  local cpack=$1 build=$2 scratch=$3
  rm -rf "$scratch"
  mkdir -p "$scratch"
  if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
       >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
  fi
  local debs=("$scratch"/out/*.deb)
  if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb in $scratch/out, found: ${debs[*]}"
    exit 1
  fi
  deb=${debs[0]}
  echo "package: ${deb##*/}"
}
