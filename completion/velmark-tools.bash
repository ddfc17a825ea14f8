# bash completion for scrivel, quillet and tallier.
#
# Installed under each program's name in bash-completion's completions
# folder, where it is loaded on first use; it can also be sourced directly.

# Completes file names (or, with -d, directory names) matching an optional
# extended glob, and directories on the way to them; uses bash-completion's
# _filedir when it is loaded.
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
    elif [ -n "${1-}" ]; then
        # The glob is an extended one, as _filedir takes it.
        local extglob
        extglob=$(shopt -p extglob)
        shopt -s extglob
        COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.$1" -- "$cur"))
        eval "$extglob"
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

# scrivel filein fileout [options]: the first two words are always files
# ("-" for standard input or output), or --help or --version alone, or
# --where and a line map; options only count from the third word on. -D
# takes the next word as a definition, -MT a make target and the two
# amplification options a number, which have nothing to complete; -I takes
# a directory, -MF and -L a file.
_scrivel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if [ "${COMP_WORDS[1]}" = --where ]; then
        [ "$COMP_CWORD" -eq 2 ] && _velmark_files
        return
    fi
    if [ "$COMP_CWORD" -le 2 ]; then
        if [ "$COMP_CWORD" -eq 1 ] && [[ $cur == --* ]]; then
            COMPREPLY=($(compgen -W '--help --version --where' -- "$cur"))
            return
        fi
        _velmark_files
        return
    fi
    case $prev in
        -D|-d|/D|/d|-MT|--max-amplification|--amplification-threshold) return ;;
        -I) _velmark_files -d; return ;;
        -MF|-L|--line-map) _velmark_files; return ;;
    esac
    COMPREPLY=($(compgen -W '-W -V -N -S -E -D -I -MF -MT -MP -L --line-map --max-amplification= --amplification-threshold=' -- "$cur"))
    # A word that ends in "=" takes its number without a blank.
    [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}

# quillet PATTERN... TARGET-DIRECTORY, or --help or --version alone: any
# word may be one more source, or the target directory.
_quillet()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ] && [[ $cur == --* ]]; then
        COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        return
    fi
    _velmark_files '@(c|cc|cpp|cxx|h|hh|hpp|hxx|C|CPP|H|HPP)'
}

# tallier [-f] [-n] DEF-FILE, the options also after the file, or --help
# or --version alone
_tallier()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $cur == -* ]]; then
        local options='-f -n --full --no-final-comma'
        [ "$COMP_CWORD" -eq 1 ] && options+=' --help --version'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -* ]] || return  # the DEF file is given
    done
    _velmark_files '@(def|DEF)'
}

complete -F _scrivel scrivel
complete -F _quillet quillet
complete -F _tallier tallier
