#!/usr/bin/env bash
# Checks that a manual page describes every message its program prints.
#
#   man_messages.sh PAGE SOURCE_DIR...
#
# The messages are read off the string literals of the program's sources
# (test files excluded): errors ("*** ERROR ***"), the preprocessor's
# warnings and notices (text after two blanks), and the converters'
# failure messages ("Cannot ...", and texts ending in ": " that are
# followed by a name). Each text between printf conversions must appear
# in the rendered page, blanks compared loosely.
set -u
page=$1
shift

squeeze() { tr -s ' \t\n' '   '; }

# The page as plain text, one paragraph a line.
rendered=$(LC_ALL=C groff -man -Tascii -P-cbu -rLL=4000n "$page" 2>/dev/null | squeeze)
if [ -z "$rendered" ]; then
  echo "$page: could not be rendered"
  exit 1
fi

sources=$(find "$@" -name '*.cc' ! -name '*_test.cc' | sort)
if [ -z "$sources" ]; then
  echo "no sources under: $*"
  exit 1
fi

fail=0
checked=0
while IFS= read -r literal; do
  text=${literal#\"}
  text=${text%\"}
  text=${text//\\n/ }
  case $text in
    *'*** ERROR ***'* | '  '[A-Za-z#]* | 'Cannot '* | 'Usage: '* | 'Syntax: '* | *': ') ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  # The fixed pieces between conversions such as %s and %7ld.
  while IFS= read -r piece; do
    piece=$(printf '%s' "$piece" | squeeze)
    piece=${piece# }
    piece=${piece% }
    [ "${#piece}" -ge 4 ] || continue
    if [[ $rendered != *"$piece"* ]]; then
      echo "$page does not describe: $literal"
      fail=1
      break
    fi
  done < <(printf '%s\n' "$text" | sed 's/%[0-9]*l*[sd]/\n/g')
done < <(grep -ho '"\([^"\\]\|\\.\)*"' $sources | sort -u)

if [ "$checked" -eq 0 ]; then
  echo "no messages found in: $*"
  exit 1
fi
[ "$fail" = 0 ] && echo "$page: the messages of $* are described"
exit "$fail"
