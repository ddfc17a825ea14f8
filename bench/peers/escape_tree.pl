# Peer for quillet: one process over every source file named on the command
# line, one FILE.vmk per source in the directory $ENV{OUT}, the three
# characters escaped, and every line flushed as it is written ($| = 1), as
# quillet writes into a FIFO or a terminal; with NOFLUSH=1 perl's own
# buffering, as quillet writes a file.
for my $source (@ARGV) {
    open(my $in, '<', $source) or die "$source: $!\n";
    (my $base = $source) =~ s{.*/}{};
    open(my $out, '>', "$ENV{OUT}/$base.vmk") or die "$ENV{OUT}/$base.vmk: $!\n";
    unless ($ENV{NOFLUSH}) { my $old = select($out); $| = 1; select($old); }
    while (my $line = <$in>) {
        $line =~ s/&/&amp./g;
        $line =~ s/:/&colon./g;
        $line =~ s/#/&numsign./g;
        print $out $line;
    }
    close($out) or die "$ENV{OUT}/$base.vmk: $!\n";
    close($in);
}
