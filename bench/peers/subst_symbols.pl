# Peer for scrivel: substitutes the symbols of ".nameit" lines («&name.»)
# and drops the directive lines; macros and sections are left as text. This
# is the least a script can do in scrivel's place.
while (<>) {
    if (/^\.nameit symbol=(\S+) text='(.*)'$/) { $sym{$1} = $2; next; }
    s/&([^&.:\s]+)\./exists $sym{$1} ? $sym{$1} : $&/ge;
    print;
}
