# Peer for tallier: "Name ... @ordinal" -> "'Name'.ordinal ," with the
# output flushed after every line, as tallier writes into a FIFO; with
# -v noflush=1 awk's own buffering, as tallier writes a file.
{
    n = split($0, part, "@")
    printf "\047%s\047.%s ,\n", $1, part[n]
    if (!noflush) fflush()
}
