# Peer for tallier: "Name ... @ordinal" -> "'Name'.ordinal ," with the
# output flushed after every line, as tallier flushes it.
{
    n = split($0, part, "@")
    printf "\047%s\047.%s ,\n", $1, part[n]
    fflush()
}
