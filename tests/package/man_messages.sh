#!/usr/bin/env bash
# Checks that a manual page describes every message its program prints.
#
#   man_messages.sh PAGE SOURCE_DIR...
#
# The messages are read off the string literals of the program's sources
# (tests and benchmarks excluded): errors ("*** ERROR ***"), the preprocessor's
# warnings and notices (text after two blanks), usage lines, and the
# converters' failure messages ("Cannot ...", and texts ending in ": "
# that are followed by a name). Each text between printf conversions must
# appear in the rendered page, runs of blanks compared as one.
set -u
page=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/man_messages.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The page as plain text on one line.
LC_ALL=C groff -man -Tascii -P-cbu -rLL=4000n "$page" 2>/dev/null |
  tr -s ' \t\n' '   ' >"$work/page"
if [ ! -s "$work/page" ]; then
  echo "$page: could not be rendered"
  exit 1
fi

mapfile -t sources < <(find "$@" -name '*.cc' ! -name '*_test.cc' ! -name '*_bench.cc' | sort)
if [ "${#sources[@]}" -eq 0 ]; then
  echo "no sources under: $*"
  exit 1
fi
grep -ho '"\([^"\\]\|\\.\)*"' "${sources[@]}" | sort -u >"$work/literals"

LC_ALL=C awk -v page="$page" '
  FNR == NR { text = text $0; next }
  {
    literal = $0
    s = substr(literal, 2, length(literal) - 2)
    gsub(/\\n/, " ", s)
    if (!(index(s, "*** ERROR ***") || s ~ /^  [A-Za-z#]/ || s ~ /^Cannot / ||
          s ~ /^(Usage|Syntax): / || s ~ /: $/))
      next
    found++
    gsub(/[ \t]+/, " ", s)
    n = split(s, pieces, /%(\.\*)?[0-9]*l?[sd]/)
    for (i = 1; i <= n; i++) {
      p = pieces[i]
      sub(/^ /, "", p); sub(/ $/, "", p)
      if (length(p) >= 4 && !index(text, p)) {
        print page " does not describe: " literal
        bad = 1
        break
      }
    }
  }
  END {
    if (!found) { print "no messages found"; exit 1 }
    exit bad
  }
' "$work/page" "$work/literals" || exit 1
echo "$page: the messages of $* are described"
