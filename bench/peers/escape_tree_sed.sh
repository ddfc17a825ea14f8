# Peer for quillet: one sed process per source file, as a Makefile pattern
# rule would run it. Usage: sh escape_tree_sed.sh OUTDIR SOURCE...
out=$1
shift
for f in "$@"; do
  sed -e 's/&/\&amp./g' -e 's/:/\&colon./g' -e 's/#/\&numsign./g' "$f" > "$out/${f##*/}.vmk"
done
