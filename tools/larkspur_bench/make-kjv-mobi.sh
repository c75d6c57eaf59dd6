#!/usr/bin/env bash
# Makes the long MOBI book the MOBI benchmark is measured on, which the
# corpus has no room for: the King James Bible (Debian's bible-kjv text, a
# paragraph per verse under a heading per book and chapter), written as a
# MOBI 6 book by calibre's ebook-convert (PalmDOC, about 2.5 MB). Both come
# with tools/bench_common/install-anchors.sh --calibre.
#   tools/larkspur_bench/make-kjv-mobi.sh OUT.mobi
#   build/tools/larkspur_bench -p -r 21 OUT.mobi
set -euo pipefail
out="${1:?usage: make-kjv-mobi.sh OUT.mobi}"
for tool in bible ebook-convert python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (tools/bench_common/install-anchors.sh --calibre)" >&2; exit 1; }
done
temp=$(mktemp -d /tmp/kjv_XXXXXX)
trap 'rm -rf "$temp"' EXIT
bible -f -l80 'gen1:1-rev22:21' >"$temp/kjv.txt"
python3 - "$temp/kjv.txt" "$temp/kjv.html" <<'EOF'
import html, re, sys
verses, current = [], None
for line in open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n"):
    m = re.match(r"^([1-3]?[A-Za-z]+)(\d+):(\d+) (.*)$", line)
    if m:
        if current:
            verses.append(current)
        current = [m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)]
    elif current and line.strip():
        current[3] += " " + line.strip()
if current:
    verses.append(current)
out = ['<html><head><meta charset="utf-8"/><title>The King James Bible</title></head><body>']
previous = (None, None)
for book, chapter, verse, text in verses:
    if book != previous[0]:
        out.append("<h1>%s</h1>" % html.escape(book))
    if (book, chapter) != previous:
        out.append("<h2>%s %d</h2>" % (html.escape(book), chapter))
    previous = (book, chapter)
    out.append("<p><b>%d</b> %s</p>" % (verse, html.escape(text)))
out.append("</body></html>")
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out))
EOF
ebook-convert "$temp/kjv.html" "$out" --mobi-file-type old --title "The King James Bible" --authors "Various" >/dev/null
ls -l "$out"
