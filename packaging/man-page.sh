#!/bin/sh
# Writes a manual page as it is installed: gzipped (-9, and with no name or
# time stamp in the header, so the same page always gives the same bytes),
# its .TH footer naming the release.
#
#   man-page.sh PAGE OUT.gz VERSION
#
# The pages under doc/ name only "velmark-tools" in their .TH line, so the
# release number is kept in one place.
set -eu
page=$1 out=$2 version=$3
if ! grep -q '^\.TH .* "velmark-tools" ' "$page"; then
  echo "$page: its .TH line does not name \"velmark-tools\" as its source" >&2
  exit 1
fi
sed "/^\.TH /s/ \"velmark-tools\" / \"velmark-tools $version\" /" "$page" |
  gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
