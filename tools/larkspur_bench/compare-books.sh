#!/usr/bin/env bash
# Makes the same books with two builds' libraries and compares them: the
# entries and their order, each entry's text (the book identifier and the
# page's clock reading and the DOCX reader's folder tag masked, as two runs
# of one build differ there; the book's file name is the same for both), the
# sizes, the processor time of each conversion (user and system time of the
# tool, the least of COMPARE_RUNS runs, 1 by default) and epubcheck's verdict
# on the second build's books.
#   [COMPARE_RUNS=N] tools/larkspur_bench/compare-books.sh OLD_LIB_DIR [NEW_BUILD] [input ...]
# OLD_LIB_DIR is another build's stage/lib (a copy kept from before a change);
# NEW_BUILD defaults to build. Without inputs: the corpus's texts, HTML pages,
# MOBI books, DOCX files and a PDF. Prints one line per book and exits 1 when
# any book differs or fails epubcheck.
set -uo pipefail
old="${1:?usage: compare-books.sh OLD_LIB_DIR [NEW_BUILD] [input ...]}"
build="${2:-build}"
shift $(( $# >= 2 ? 2 : 1 ))
here="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="${CONVERTER_CORPUS:-$here/../shared/corpus}"
tools="$build/tools"
epubcheck=/usr/share/java/epubcheck.jar
runs="${COMPARE_RUNS:-1}"

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  inputs=("$corpus"/txt/*.txt "$corpus"/html/*.html "$corpus"/mobi/book-*.mobi "$corpus"/mobi/calibre-*.mobi
          "$corpus"/docx/*.docx)
  pdf=$(ls -S "$corpus"/pdf/*.pdf 2>/dev/null | head -1)
  [ -n "$pdf" ] && inputs+=("$pdf")
fi

temp=$(mktemp -d /tmp/compare_books_XXXXXX)
trap 'rm -rf "$temp"' EXIT

# make LIB_DIR INPUT OUT.epub: one book of the input with that build's libraries
make_book() {
  local lib="$1" input="$2" out="$3" work="$temp/work"
  rm -rf "$work" && mkdir -p "$work"
  case "${input,,}" in
    *.docx) LD_LIBRARY_PATH="$lib" "$tools/sorrel_tool" "$out" "$input" ;;
    *.pdf) LD_LIBRARY_PATH="$lib" "$tools/yarrow_tool" text "$input" "$out" -1 "$work" ;;
    *) LD_LIBRARY_PATH="$lib" "$tools/larkspur_convert" -q -w "$work" "$input" "$out" ;;
  esac >/dev/null 2>&1
}

# The entries' texts with what changes from run to run masked.
unpack() {
  local epub="$1" into="$2"
  mkdir -p "$into" && unzip -qq -o "$epub" -d "$into" 2>/dev/null
  find "$into" -type f \( -name '*.opf' -o -name '*.ncx' -o -name '*.html' -o -name '*.xhtml' \) -print0 |
    xargs -0 -r sed -i -E "$mask"
}
mask='s/urn:uuid:[0-9a-f-]{36}/urn:uuid:X/g; s/(urn:uuid:id_[^"]*)[0-9]{14}"/\1T"/g; s/docx-[0-9a-f]{6}-/docx-X-/g'
entries() { unzip -Z1 "$1" | sed -E "$mask"; }

# timed LIB_DIR INPUT OUT.epub: makes the book `runs` times and prints the
# least processor time of one making, in seconds.
timed() {
  local best="" t
  for ((r = 0; r < runs; ++r)); do
    t=$( { TIMEFORMAT='%3U %3S'; time make_book "$@"; } 2>&1 | tail -1 | awk '{print $1 + $2}')
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

status=0
for input in "${inputs[@]}"; do
  [ -f "$input" ] || continue
  name=$(basename "$input")
  a="$temp/old/book.epub" b="$temp/new/book.epub"
  rm -rf "$temp/old" "$temp/new" && mkdir -p "$temp/old" "$temp/new"
  ta=$(timed "$old" "$input" "$a")
  tb=$(timed "$here/$build/stage/lib" "$input" "$b")
  if [ ! -s "$a" ] && [ ! -s "$b" ]; then
    printf '%-44s no book from either build\n' "$name"
    continue
  fi
  if [ ! -s "$a" ] || [ ! -s "$b" ]; then
    printf '%-44s only one build made a book\n' "$name"
    status=1
    continue
  fi
  verdict="same entries, same text"
  if [ "$(entries "$a")" != "$(entries "$b")" ]; then
    verdict="ENTRIES DIFFER"
    status=1
  else
    rm -rf "$temp/x" && unpack "$a" "$temp/x/a" && unpack "$b" "$temp/x/b"
    # The DOCX reader's tagged image names, masked as in the listing.
    for side in a b; do
      find "$temp/x/$side" -name 'docx-*' | while read -r f; do
        mv "$f" "$(dirname "$f")/$(basename "$f" | sed -E "$mask")"
      done
    done
    if ! diff -rq "$temp/x/a" "$temp/x/b" >/dev/null; then
      verdict="TEXT DIFFERS"
      status=1
    fi
  fi
  unzip -tqq "$b" >/dev/null 2>&1 || { verdict="$verdict, UNZIP -T FAILS"; status=1; }
  check="epubcheck ok"
  if [ -f "$epubcheck" ]; then
    errors=$(java -jar "$epubcheck" "$b" 2>&1 | grep -cE '^(ERROR|FATAL)')
    [ "$errors" = 0 ] || { check="epubcheck: $errors errors"; status=1; }
  fi
  sa=$(stat -c %s "$a") sb=$(stat -c %s "$b")
  printf '%-44s %s; %s; %d -> %d bytes (%+.2f %%); cpu %.3f -> %.3f s\n' "$name" "$verdict" "$check" "$sa" \
    "$sb" "$(echo "($sb - $sa) * 100 / $sa" | bc -l)" "$ta" "$tb"
done
exit $status
