#!/usr/bin/env bash
# Drives the bash completion of the three programs as bash would, in a
# scratch folder of known files, and compares the offered words.
#
#   completion_check.sh COMPLETION_SCRIPT SCRATCH_DIR
#
# Runs every case once with the script alone and, when bash-completion is
# installed, once more on top of it (the script then uses its _filedir,
# which also narrows the offers to the programs' file types).
set -u
script=$(cd "$(dirname "$1")" && pwd)/${1##*/}
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/chapters" "$scratch/vmk"
cd "$scratch" || exit 1
touch manual.scr mydll.def mydll.txt hello.c notes.txt chart.txt

# complete_words SETUP WORD...: the sorted offers for the last WORD.
complete_words() {
  local setup=$1
  shift
  bash -c '
    script=$1 setup=$2; shift 2
    eval "$setup"
    source "$script" || exit 1
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    func=$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")
    "$func"
    printf "%s\n" "${COMPREPLY[@]}" | sed "/^$/d" | sort | tr "\n" " "
  ' _ "$script" "$setup" "$@"
}

fail=0
# want|command line; the last word is the one being completed (a line that
# ends in a blank completes an empty word).
cases=(
  "manual.scr mydll.def mydll.txt|scrivel m"
  "manual.scr mydll.def mydll.txt|scrivel in.scr m"
  "--amplification-threshold= --line-map --max-amplification= -D -E -I -L -MF -MP -MT -N -S -V -W|scrivel in.scr out.vel -"
  "--max-amplification=|scrivel in.scr out.vel --max"
  "|scrivel in.scr out.vel --max-amplification "
  "manual.scr mydll.def mydll.txt|scrivel in.scr out.vel -L m"
  "manual.scr mydll.def mydll.txt|scrivel in.scr out.vel --line-map m"
  "manual.scr mydll.def mydll.txt|scrivel --where m"
  "|scrivel --where out.map "
  "chapters|scrivel in.scr out.vel -I ch"
  "|scrivel in.scr out.vel -MT "
  "--help --version --where|scrivel --"
  "--help --version|quillet --"
  "--full --help --no-final-comma --version|tallier --"
  "--full --no-final-comma|tallier -f --"
  "mydll.def|tallier -f my"
  "mydll.def|tallier -n --full my"
  "-W|scrivel in.scr out.vel -D A=1 -W"
  "|scrivel in.scr out.vel -D "
  "chapters|quillet *.c ch"
  "chapters hello.c vmk|quillet *.c vmk "
  "chapters hello.c vmk|quillet hello.c *.h "
  "|tallier mydll.def "
  "|tallier -f mydll.def "
)
typed_cases=(
  "hello.c|quillet h"
  "mydll.def|tallier my"
)

run_cases() {
  local setup=$1
  shift
  local entry want line got words
  for entry in "$@"; do
    want=${entry%%|*}
    line=${entry#*|}
    read -r -a words <<<"$line"
    [ "${line: -1}" = " " ] && words+=("")
    got=$(complete_words "$setup" "${words[@]}")
    got=${got% }
    got=${got%/}  # a directory may be offered with its slash
    if [ "$got" != "$want" ]; then
      echo "FAIL (${setup:-alone}): '$line' offers '$got', expected '$want'"
      fail=1
    fi
  done
}

run_cases "" "${cases[@]}"
bc=/usr/share/bash-completion/bash_completion
if [ -r "$bc" ]; then
  run_cases "source $bc" "${cases[@]}" "${typed_cases[@]}"
else
  echo "bash-completion is not installed: checked the script alone"
fi
[ "$fail" = 0 ] && echo "completion ok"
exit "$fail"
