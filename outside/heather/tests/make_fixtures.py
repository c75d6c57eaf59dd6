#!/usr/bin/env python3
"""Writes the DOCX fixtures the corpus lacks into the folder given.

Hand-written packages (zipfile): every element kind the reader knows, hostile
relationship targets, a DTD with an external entity, a truncated main part.
LibreOffice-made documents (from a flat ODT): one image shown twice, a list and
a table; skipped when soffice is missing."""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

OUT = sys.argv[1]
CORPUS = sys.argv[2]
os.makedirs(OUT, exist_ok=True)

with zipfile.ZipFile(os.path.join(CORPUS, "docx", "pandoc-book-images-footnotes.docx")) as z:
    PNG = z.read("word/media/rId21.png")
    JPG = z.read("word/media/rId32.jpg")
    GIF = z.read("word/media/rId43.gif")
EMF = b"\x01\x00\x00\x00" + b"\x00" * 36 + b" EMF" + b"\x00" * 40

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
V = 'xmlns:v="urn:schemas-microsoft-com:vml"'
MC = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
REL_IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"
REL_DOC = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""


def rels(entries):
    body = "".join(
        '<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (i, t, target, ' TargetMode="External"' if ext else "")
        for i, t, target, ext in entries)
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships '
            'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % body)


def document(body, prolog=""):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>%s<w:document %s %s %s %s %s><w:body>%s'
            '</w:body></w:document>' % (prolog, W, R, A, V, MC, body))


def para(runs, ppr=""):
    return "<w:p>%s%s</w:p>" % ("<w:pPr>%s</w:pPr>" % ppr if ppr else "", runs)


def run(text):
    return '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % text


def blip(rid):
    return ('<w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed="%s"/></a:graphicData></a:graphic>'
            '</w:drawing></w:r>' % rid)


def package(name, main, doc_xml, doc_rels, media, extra=None):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", rels([("rId1", REL_DOC, main, False)]))
        z.writestr(main, doc_xml)
        folder, base = main.rsplit("/", 1) if "/" in main else ("", main)
        z.writestr((folder + "/" if folder else "") + "_rels/" + base + ".rels", rels(doc_rels))
        for part, data in media.items():
            z.writestr(part, data)
        for part, data in (extra or {}).items():
            z.writestr(part, data)


LIST = '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr>'
TABS = '<w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs>'

features = "".join([
    para(run("First paragraph &amp; more") + '<w:r><w:tab/></w:r>' + run("after tab")),
    para(run("Line one") + "<w:r><w:br/></w:r>" + run("line two"), TABS),
    para(run("Kept ") + '<w:del w:id="1"><w:r><w:delText>removed words</w:delText></w:r></w:del>'
         + '<w:ins w:id="2"><w:r><w:t>inserted</w:t></w:r></w:ins>'),
    para('<w:r><w:t xml:space="preserve">Page </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
         '<w:r><w:instrText xml:space="preserve"> PAGE \\* MERGEFORMAT </w:instrText></w:r>'
         '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>7</w:t></w:r>'
         '<w:r><w:fldChar w:fldCharType="end"/></w:r>'),
    para(run("Bullet one"), LIST),
    para(run("Bullet two"), LIST),
    para(run("Not a list"), '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="0"/></w:numPr>'),
    para(""),
    para(run("   ")),
    "<w:tbl><w:tr><w:tc>%s</w:tc><w:tc>%s%s</w:tc><w:tc>%s</w:tc></w:tr><w:tr><w:tc>%s</w:tc><w:tc>%s</w:tc>"
    "<w:tc>%s</w:tc></w:tr></w:tbl>" % (
        para(run("A1")), para(run("B1")), para(run("more B1")), para(run("C1") + blip("rIdGif")),
        para(run("A2")), para(""), para(run("C2"))),
    para(run("Before image ") + blip("rIdPng") + run("after image")),
    para(blip("rIdPng")),
    para('<w:r><mc:AlternateContent><mc:Choice Requires="wps">'
         '<w:drawing><a:blip r:embed="rIdJpg"/></w:drawing></mc:Choice>'
         '<mc:Fallback><w:pict><v:shape><v:imagedata r:id="rIdJpg"/></v:shape></w:pict></mc:Fallback>'
         '</mc:AlternateContent></w:r>'),
    para('<w:r><w:pict><v:shape><v:imagedata r:id="rIdGif"/></v:shape></w:pict></w:r>'),
    para(blip("rIdEmf") + run("Last paragraph")),
])
package("features.docx", "word/document.xml", document(features), [
    ("rIdPng", REL_IMAGE, "media/image1.png", False),
    ("rIdJpg", REL_IMAGE, "media/image2.jpeg", False),
    ("rIdGif", REL_IMAGE, "/word/media/image3.gif", False),
    ("rIdEmf", REL_IMAGE, "media/image4.emf", False),
], {"word/media/image1.png": PNG, "word/media/image2.jpeg": JPG, "word/media/image3.gif": GIF,
    "word/media/image4.emf": EMF})

# Footnotes and endnotes: referred to out of their parts' order, a custom mark,
# separators, a note never referred to, a note with an image of its part's own.
REL_FOOTNOTES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"
REL_ENDNOTES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes"


def notes(kind, entries):
    body = "".join('<w:%s%s w:id="%s">%s</w:%s>' % (kind, ' w:type="%s"' % t if t else "", i, content, kind)
                   for i, t, content in entries)
    return '<?xml version="1.0" encoding="UTF-8"?><w:%ss %s %s %s>%s</w:%ss>' % (kind, W, R, A, body, kind)


def note_text(ref, text):
    return para('<w:r><w:%s/></w:r>' % ref + run(" " + text))


def reference(kind, i, custom=False):
    return '<w:r><w:%sReference%s w:id="%s"/>%s</w:r>' % (
        kind, ' w:customMarkFollows="1"' if custom else "", i, '<w:t>*</w:t>' if custom else "")


body_notes = "".join([
    para(run("Body one") + reference("footnote", 5) + run(" and on") + reference("endnote", 2)),
    para(run("Body two") + reference("footnote", 3) + reference("footnote", 7, True)),
])
package("notes.docx", "word/document.xml", document(body_notes), [
    ("rIdFoot", REL_FOOTNOTES, "footnotes.xml", False),
    ("rIdEnd", REL_ENDNOTES, "endnotes.xml", False),
], {}, {
    "word/footnotes.xml": notes("footnote", [
        ("-1", "separator", para("<w:r><w:separator/></w:r>")),
        ("0", "continuationSeparator", para("<w:r><w:continuationSeparator/></w:r>")),
        ("3", "", note_text("footnoteRef", "Second note.")),
        ("5", "", note_text("footnoteRef", "First note") + para(run("in two paragraphs") + blip("rIdNotePng"))),
        ("7", "", para(run("* Custom marked note."))),
        ("9", "", note_text("footnoteRef", "Never referred to.")),
    ]),
    "word/_rels/footnotes.xml.rels": rels([("rIdNotePng", REL_IMAGE, "media/note.png", False)]),
    "word/media/note.png": PNG,
    "word/endnotes.xml": notes("endnote", [
        ("0", "separator", para("<w:r><w:separator/></w:r>")),
        ("2", "", note_text("endnoteRef", "An endnote.")),
    ]),
})

# Targets that name things outside the package; only the two inside ones count.
hostile = "".join(para(run("Image %s" % rid) + blip(rid)) for rid in
                  ["rIdUp", "rIdUp2", "rIdFile", "rIdHttp", "rIdAbs", "rIdBack", "rIdFileNoMode",
                   "rIdPct", "rIdOk", "rIdOkBack", "rIdMissing", "rIdNotImage"])
package("hostile.docx", "content/main.xml", document(hostile), [
    ("rIdUp", REL_IMAGE, "../../../../../../etc/passwd", False),
    ("rIdUp2", REL_IMAGE, "media/../../../evil.png", False),
    ("rIdFile", REL_IMAGE, "file:///etc/passwd", True),
    ("rIdHttp", REL_IMAGE, "http://127.0.0.1:9/x.png", True),
    ("rIdAbs", REL_IMAGE, "/etc/passwd", False),
    ("rIdBack", REL_IMAGE, "..\\..\\..\\evil.png", False),
    ("rIdFileNoMode", REL_IMAGE, "file:///etc/passwd", False),
    ("rIdPct", REL_IMAGE, "%2e%2e/%2e%2e/evil.png", False),
    ("rIdOk", REL_IMAGE, "media/ok.png", False),
    ("rIdOkBack", REL_IMAGE, "../content/media/ok.png", False),
    ("rIdMissing", REL_IMAGE, "media/missing.png", False),
    ("rIdNotImage", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
     "media/ok.png", False),
], {"content/media/ok.png": PNG, "../evil.png": PNG, "evil.png": PNG, "/etc/passwd": PNG})

xxe = document(para(run("Entity: &xxe;")),
               '<!DOCTYPE w:document [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>')
package("dtd-entity.docx", "word/document.xml", xxe, [], {})

full = document("".join(para(run("Paragraph %d of a document cut short" % i)) for i in range(200)))
package("truncated-part.docx", "word/document.xml", full[:len(full) // 2], [], {})

# Zip bombs: a main part, an image and a relationship part that each inflate
# hundreds of times their compressed size, past the reader's floor for the ratio.
bomb = document(para(run("A paragraph of the bomb")) * 80000)
package("bomb-document.docx", "word/document.xml", bomb, [], {})
package("bomb-image.docx", "word/document.xml", document(para(run("Before the image") + blip("rIdBig"))),
        [("rIdBig", REL_IMAGE, "media/big.png", False)], {"word/media/big.png": PNG[:16] + b"\0" * (8 << 20)})
with zipfile.ZipFile(os.path.join(OUT, "bomb-relationships.docx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", CONTENT_TYPES)
    z.writestr("_rels/.rels", rels([("rId1", REL_DOC, "word/document.xml", False)]).replace(
        "<Relationships ", "<Relationships " + " " * (8 << 20)))
    z.writestr("word/document.xml", document(para(run("Small"))))

with open(os.path.join(CORPUS, "docx", "pandoc-book-images-footnotes.docx"), "rb") as f:
    data = f.read()
with open(os.path.join(OUT, "truncated-zip.docx"), "wb") as f:
    f.write(data[:len(data) // 2])

# LibreOffice writes these from a flat ODT holding the pictures as binary data.
FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>%(title)s</text:p>
<text:p>Caf\u00e9 na\u00efve \u03b1\u03b2\u03b3 \u041f\u0440\u0438\u0432\u0435\u0442 \u4e2d\u6587</text:p>
<text:p><draw:frame draw:name="one" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm"><draw:image><office:binary-data>%(png)s</office:binary-data></draw:image></draw:frame></text:p>
<text:list><text:list-item><text:p>First item</text:p></text:list-item><text:list-item><text:p>Second item</text:p></text:list-item></text:list>
<table:table><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Cell one</text:p></table:table-cell><table:table-cell><text:p>Cell two</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>Again: <draw:frame draw:name="two" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm"><draw:image><office:binary-data>%(png)s</office:binary-data></draw:image></draw:frame></text:p>
<text:p><draw:frame draw:name="three" text:anchor-type="as-char" svg:width="2cm" svg:height="1cm"><draw:image><office:binary-data>%(jpg)s</office:binary-data></draw:image></draw:frame></text:p>
</office:text></office:body></office:document>
"""

soffice = shutil.which("soffice")
if soffice:
    work = tempfile.mkdtemp(prefix="heather-fixtures-")
    try:
        sources = []
        for name, title in [("lo-image-twice", "Picture shown twice"), ("lo-same-media", "Same media name")]:
            path = os.path.join(work, name + ".fodt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(FODT % {"title": title, "png": base64.b64encode(PNG).decode(),
                                "jpg": base64.b64encode(JPG).decode()})
            sources.append(path)
        subprocess.run([soffice, "--headless", "--norestore",
                        "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                        "--convert-to", "docx:MS Word 2007 XML", "--outdir", OUT] + sources,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300, check=False)
    finally:
        shutil.rmtree(work, ignore_errors=True)

open(os.path.join(OUT, "stamp"), "w").close()
