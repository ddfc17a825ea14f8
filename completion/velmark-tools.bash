# bash completion for scrivel, quillet and tallier.
#
# Installed under each program's name in bash-completion's completions
# folder, where it is loaded on first use; it can also be sourced directly.

# Completes file names (or, with -d, directory names) matching an optional
# extended glob; uses bash-completion's _filedir when it is loaded.
_velmark_files()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
        return
    fi
    local IFS=$'\n'
    if [ "$1" = -d ]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# scrivel filein fileout [options]: the first two words are always files
# ("-" for standard input or output), or --help or --version alone; options
# only count from the third word on. -D takes the next word as a definition
# and -MT a make target, which have nothing to complete; -I takes a
# directory and -MF a file.
_scrivel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -le 2 ]; then
        if [ "$COMP_CWORD" -eq 1 ] && [[ $cur == --* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
            return
        fi
        _velmark_files
        return
    fi
    case $prev in
        -D|-d|/D|/d|-MT) return ;;
        -I) _velmark_files -d; return ;;
        -MF) _velmark_files; return ;;
    esac
    COMPREPLY=($(compgen -W '-W -V -N -S -E -D -I -MF -MT -MP' -- "$cur"))
}

# quillet PATTERN TARGET-DIRECTORY, or --help or --version alone
_quillet()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ] && [[ $cur == --* ]]; then
        COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        return
    fi
    case $COMP_CWORD in
        1) _velmark_files '@(c|cc|cpp|cxx|h|hh|hpp|hxx|C|CPP|H|HPP)' ;;
        2) _velmark_files -d ;;
    esac
}

# tallier DEF-FILE, or --help or --version alone
_tallier()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ] && [[ $cur == --* ]]; then
        COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        return
    fi
    [ "$COMP_CWORD" -eq 1 ] && _velmark_files '@(def|DEF)'
}

complete -F _scrivel scrivel
complete -F _quillet quillet
complete -F _tallier tallier
