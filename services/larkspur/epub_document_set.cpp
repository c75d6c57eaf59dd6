#include "epub_document_set.h"

#include "common/files.h"
#include "epub_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kOpfNamespace[] = "http://www.idpf.org/2007/opf";
const char kDcNamespace[] = "http://purl.org/dc/elements/1.1/";
const char kNcxNamespace[] = "http://www.daisy.org/z3986/2005/ncx/";
const char kXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";
const char kSvgNamespace[] = "http://www.w3.org/2000/svg";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

// main.css, one text after the other; the table ends with "###".
const char* const kMainCss[] = {
    "body {\n display: block;\n font-size: 1em;\n ",
    "margin-bottom: 0;\n",
    "margin-left: 5pt;\n",
    "margin-right: 5pt;\n",
    "margin-top: 0;\n",
    "padding-left: 0;\n",
    "padding-right: 0\n",
    "}\n",
    "p.text {\n",
    "display: block;\n",
    "text-indent: 1em;\n",
    "margin-bottom:1em;\n",
    "margin-left: 0;\n",
    "margin-right: 0;\n",
    "margin-top: 1em;\n",
    "}\n",
    "div.div1 {\n",
    "width: 100%\n",
    "}\n",
    "img.img1 {\n",
    "width: 100%\n",
    "}\n",
    "###",
};

// Writes the bytes as the whole file; false when it cannot be created or written.
bool WriteWholeFile(const char* path, const std::string& bytes) {
  // A null or empty path fails before any file is opened.
  if (!path || !*path) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs first, so the file is always closed. A failed close fails the write even when
  // every byte was written.
  return std::fclose(file) == 0 && ok;
}

// Whatever the slot held is deleted first. On allocation or CreateDocument failure, the slot is
// left null rather than holding a document without a root, and null is returned.
XMLBase* NewDocument(XMLBase*& slot) {
  delete slot;
  slot = new (std::nothrow) XMLBase;
  if (slot && slot->CreateDocument() != 0) {
    delete slot;
    slot = nullptr;
  }
  return slot;
}

// Indexed by the Kind value, so the order must match the enum: items go under manifest, itemrefs
// under spine, points under navMap, and both paragraphs and image divs under body.
const char* const kRunParents[] = {"manifest", "spine", "navMap", "body", "body"};  // by EntryRun::Kind

// The run that takes the next entry of its kind: the one whose mark is the
// last child of its element, else a new one; null without the element.
EntryRun* RunAtEnd(XMLBase* xml, std::vector<EntryRun>& runs, EntryRun::Kind kind) {
  // Only the latest run of this kind is checked (the loop breaks at the first match from the
  // back). If any node was added to the element after its mark, for example a cover item, a new
  // mark is made so entries keep their order. Mark numbers index `runs`, which holds runs of every
  // kind of one document. Example: manifest mark 0 and spine mark 1, then a cover item appended to
  // the manifest; the next item gets mark 2 and runs grows to 3.
  const char* parent = kRunParents[kind];
  xmlNodePtr place = xml->FindElement(parent);
  if (!place) return nullptr;
  // Counts down from size-1 to 0, so an empty vector skips the loop.
  for (size_t k = runs.size(); k-- > 0;) {
    if (runs[k].kind != kind) continue;
    if (xml->IsMark(place->last, static_cast<int>(k))) return &runs[k];
    break;
  }
  int number = xml->AddMark(parent);
  if (number < 0) return nullptr;
  // Resize fills any indices up to the new mark with runs of this kind; the assignment on the next
  // line covers an index that already existed.
  runs.resize(static_cast<size_t>(number) + 1, EntryRun{kind, {}});
  runs[static_cast<size_t>(number)].kind = kind;
  return &runs[static_cast<size_t>(number)];
}

// The zero byte ends the field so NextField can read it back with strlen.
void AddField(std::string& fields, const std::string& text) {
  fields += text;
  fields += '\0';
}

// Appends the text with each byte of `special` written as its reference.
void AppendEscaped(std::string& out, const char* text, const char* special) {
  // strcspn also stops at the terminating zero, which the switch turns into the return. Example
  // with special "<": "a<b" appends "a", "&lt;", "b", then returns. Each byte listed in `special`
  // needs a case here, or it is dropped without output.
  for (;;) {
    size_t plain = std::strcspn(text, special);
    out.append(text, plain);
    text += plain;
    switch (*text++) {
      case '\0': return;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
    }
  }
}

// An attribute value and an element text as libxml2's saver writes them
// into a UTF-8 document.
void AppendAttributeValue(std::string& out, const char* value) { AppendEscaped(out, value, "\n\r\t\"<>&"); }
// Element text leaves quotes, tabs and newlines literal; only carriage returns and markup bytes
// become references.
void AppendElementText(std::string& out, const char* text) { AppendEscaped(out, text, "\r<>&"); }

// The text that the entity-aware content setter makes of a text whose only
// reference is "&amp;"; false when it holds any other "&", which only the
// setter itself reads right.
bool PlainText(const char* text, std::string& plain) {
  // Each "&amp;" becomes a single '&' by skipping its last four bytes. Example: "A &amp; B" gives
  // "A & B" and true, while "A &lt; B" gives false. The packed text is re-escaped on output, so
  // the result round-trips.
  plain.clear();
  for (const char* c = text; *c; ++c) {
    plain += *c;
    if (*c != '&') continue;
    if (std::strncmp(c, "&amp;", 5) != 0) return false;
    c += 4;
  }
  return true;
}

// Starts an entry that stands for pages following each other; CleanXmlText
// drops it from any other entry.
const char kPages = '\x01';

// Adds page n to the run (play order 0 for a run without play orders).
void AddPage(EntryRun& run, int n, int playOrder) {
  // The last range is extended only while it is still the run's last entry (rangeEnd equals the
  // size, since fields only grow elsewhere), n directly follows its end, and the play order
  // continues. rangeEnd 0 means no range has been made yet.
  if (run.rangeEnd != 0 && run.rangeEnd == run.fields.size() && run.rangeLast == n - 1 &&
      run.rangeNextOrder == playOrder) {
    // Cuts back to just after '-', dropping the old end number and its zero, so the new end can be
    // written in its place. Example: "\x013-3\0" (rangeTail 3) then page 4 gives "\x013-4\0".
    run.fields.resize(run.rangeTail);
  } else {
    run.fields += kPages;
    if (playOrder != 0) {
      run.fields += std::to_string(playOrder);
      run.fields += ':';
    }
    run.fields += std::to_string(n);
    run.fields += '-';
    run.rangeTail = run.fields.size();
  }
  run.fields += std::to_string(n);
  run.fields += '\0';
  run.rangeEnd = run.fields.size();
  run.rangeLast = n;
  // A run without play orders keeps 0 here, so the 0 == 0 test above still lets its ranges grow.
  run.rangeNextOrder = playOrder != 0 ? playOrder + 1 : 0;
}

// The next field of a run from `at` on; `at` moves past it.
const char* NextField(const std::string& fields, size_t& at) {
  // `at` must be the start of a field. It moves past that field's zero byte to the next field's
  // start.
  const char* field = fields.c_str() + at;
  at += std::strlen(field) + 1;
  return field;
}

// The elements of the packed entries, one layout each, for the entries of a
// run and the pages a pages entry stands for alike.
void AppendItem(std::string& text, const char* id, const char* href, const char* mediaType) {
  text += "<item id=\"";
  AppendAttributeValue(text, id);
  text += "\" href=\"";
  AppendAttributeValue(text, href);
  text += "\" media-type=\"";
  AppendAttributeValue(text, mediaType);
  text += "\"/>";
}

void AppendItemref(std::string& text, const char* idref) {
  text += "<itemref idref=\"";
  AppendAttributeValue(text, idref);
  text += "\"/>";
}

// `label` is element text already escaped.
void AppendNavPoint(std::string& text, long playOrder, const char* label, const char* src) {
  // The id is the play order minus one: play order 1 gives id c0.
  text += "<navPoint id=\"c" + std::to_string(playOrder - 1) + "\" playOrder=\"" + std::to_string(playOrder) +
          "\"><navLabel><text>";
  text += label;
  text += "</text></navLabel><content src=\"";
  AppendAttributeValue(text, src);
  text += "\"/></navPoint>";
}

// Appends the elements that a pages entry stands for; false when `flush` fails.
template <typename Flush>
bool AppendPages(EntryRun::Kind kind, const char* field, std::string& text, Flush flush) {
  // Every range field starts with kPages, hence the +1 skips. For points, strtol reads P and
  // leaves `field` on ':'. Example "\x017:3-5": play order 7, first 3, last 5, giving points
  // labelled 3, 4, 5 with play orders 7, 8, 9 and hrefs page-3.html to page-5.html.
  char* rest = nullptr;
  long playOrder = 0;
  if (kind == EntryRun::kNavPoint) {
    playOrder = std::strtol(field + 1, &rest, 10);
    field = rest;
  }
  long first = std::strtol(field + 1, &rest, 10);
  long last = std::strtol(rest + 1, nullptr, 10);
  for (long n = first; n <= last; ++n) {
    const std::string number = std::to_string(n);
    const std::string id = "page-" + number;
    const std::string href = id + ".html";
    switch (kind) {
      case EntryRun::kItem:
        AppendItem(text, id.c_str(), href.c_str(), "application/xhtml+xml");
        break;
      case EntryRun::kItemref:
        AppendItemref(text, id.c_str());
        break;
      case EntryRun::kNavPoint:
        AppendNavPoint(text, playOrder++, number.c_str(), href.c_str());
        break;
      // Paragraph and image runs never hold ranges, so nothing is written for them.
      default:
        return true;
    }
    // flush(false) only writes once the buffer reaches 64 KiB, which keeps a range of thousands of
    // pages from building one huge string.
    if (!flush(false)) return false;
  }
  return true;
}

// Writes the run's entries as the elements they stand for.
bool WriteRun(const EntryRun& run, const XMLBase::ByteSink& out) {
  // Text is gathered and handed to the saver's sink in chunks of at least 64 KiB, with a final
  // flush after the last field. An empty run writes nothing.
  std::string text;
  auto flush = [&](bool last) {
    if (text.size() < 64 * 1024 && !last) return true;
    bool ok = out(text.data(), text.size());
    text.clear();
    return ok;
  };
  size_t at = 0;
  while (at < run.fields.size()) {
    if (run.fields[at] == kPages) {
      if (!AppendPages(run.kind, NextField(run.fields, at), text, flush)) return false;
      // A range that ends the run needs the final flush that the switch path below would otherwise
      // give.
      if (at >= run.fields.size() && !flush(true)) return false;
      continue;
    }
    switch (run.kind) {
      case EntryRun::kItem: {
        const char* id = NextField(run.fields, at);
        const char* href = NextField(run.fields, at);
        AppendItem(text, id, href, NextField(run.fields, at));
        break;
      }
      case EntryRun::kItemref:
        AppendItemref(text, NextField(run.fields, at));
        break;
      case EntryRun::kNavPoint: {
        long playOrder = std::strtol(NextField(run.fields, at), nullptr, 10);
        const char* label = NextField(run.fields, at);
        AppendNavPoint(text, playOrder, label, NextField(run.fields, at));
        break;
      }
      case EntryRun::kParagraph: {
        const char* paragraph = NextField(run.fields, at);
        // An empty paragraph is written as a self-closing element.
        if (*paragraph) {
          text += "<p class=\"text\">";
          AppendElementText(text, paragraph);
          text += "</p>";
        } else {
          text += "<p class=\"text\"/>";
        }
        break;
      }
      case EntryRun::kImageDiv:
        text += "<div class=\"div1\"><img src=\"";
        AppendAttributeValue(text, NextField(run.fields, at));
        text += "\" alt=\"\" class=\"img1\"/></div>";
        break;
    }
    if (!flush(at >= run.fields.size())) return false;
  }
  return true;
}

XMLBase::MarkWriter RunWriter(const std::vector<EntryRun>& runs) {
  // `runs` is captured by reference, so the vector must outlive every use of the writer. A mark
  // number outside the vector makes the writer return false.
  return [&runs](int number, const XMLBase::ByteSink& out) {
    return number >= 0 && static_cast<size_t>(number) < runs.size() && WriteRun(runs[static_cast<size_t>(number)], out);
  };
}

int SaveWithRuns(XMLBase* xml, const std::vector<EntryRun>& runs, const char* path) {
  return xml->Save(path, RunWriter(runs));
}

}  // namespace

const char kMimetypeText[] = "application/epub+zip";

// The set owns its three documents. Copying is deleted so they are never freed twice.
EpubDocumentSet::~EpubDocumentSet() {
  delete opf;
  delete ncx;
  delete page;
}

std::string MainCssText() {
  std::string css;
  // The "###" sentinel ends the table and is not itself appended.
  for (const char* const* text = kMainCss; std::strcmp(*text, "###") != 0; ++text) css += *text;
  return css;
}

// A null text gives an empty string. Only '&' is escaped, so the entity-aware setter reads each
// "&amp;" back as '&'.
std::string EscapeAmpersands(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&') {
      out += "&amp;";
    } else {
      out += *p;
    }
  }
  return out;
}

// Uses the last dot. Any other extension becomes "image/" plus that extension, so "Cover.GIF"
// gives "image/gif".
std::string MediaTypeOf(const std::string& href) {
  size_t dot = href.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = href.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "html" || ext == "htm" || ext == "xhtml") return "application/xhtml+xml";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "css") return "text/css";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ncx") return "application/x-dtbncx+xml";
  return "image/" + ext;
}

int WriteContainerXml(const char* path) {
  XMLBase xml;
  // The container always names OEBPS/content.opf as the package's path; the result is Save's code.
  if (xml.CreateDocument() != 0) return EPUB_ERR_CREATE;
  XmlAttributeList container;
  container.Add("version", "1.0").Add("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
  xml.AddElement(nullptr, "container", container.head());
  xml.AddElement("container", "rootfiles", nullptr);
  XmlAttributeList rootfile;
  rootfile.Add("full-path", "OEBPS/content.opf").Add("media-type", "application/oebps-package+xml");
  xml.AddElement("rootfiles", "rootfile", rootfile.head());
  return xml.Save(path);
}

int WriteMimetypeFile(const char* path) {
  return WriteWholeFile(path, kMimetypeText) ? 0 : EPUB_ERR_OPEN;
}

int WriteMainCssFile(const char* path) {
  return WriteWholeFile(path, MainCssText()) ? 0 : EPUB_ERR_CSS;
}

int CreateOpf(EpubDocumentSet* set, const char* title, const char* author, const char* identifier) {
  // Replacing the document invalidates all its marks, so the old runs are cleared with it.
  if (!set || !NewDocument(set->opf)) return EPUB_ERR_CREATE;
  set->opfRuns.clear();
  XMLBase* xml = set->opf;
  XmlAttributeList package;
  package.Add("xmlns", kOpfNamespace).Add("xmlns:dc", kDcNamespace).Add("unique-identifier", "bookid111").Add("version", "2.0");
  int result = xml->AddElement(nullptr, "package", package.head());
  if (result != 0) return result;
  xml->AddElement("package", "metadata", nullptr);
  xml->AddElement("metadata", "dc:title", nullptr);
  xml->AddElement("metadata", "dc:creator", nullptr);
  xml->AddElement("metadata", "dc:language", nullptr);
  // Only the package element's result is checked; the later additions assume it exists.
  xml->SetContent("dc:title", EscapeAmpersands(title).c_str());
  xml->SetContent("dc:creator", EscapeAmpersands(author).c_str());
  xml->SetContent("dc:language", "en");
  XmlAttributeList id;
  id.Add("id", "bookid111");
  xml->AddElement("metadata", "dc:identifier", id.head());
  xml->SetContent("dc:identifier", EscapeAmpersands(identifier).c_str());
  xml->AddElement("package", "manifest", nullptr);
  XmlAttributeList ncx;
  ncx.Add("id", "ncx").Add("href", "toc.ncx").Add("media-type", "application/x-dtbncx+xml");
  // The manifest starts with the navigation document's own item, before any run mark.
  xml->AddElement("manifest", "item", ncx.head());
  XmlAttributeList spine;
  spine.Add("toc", "ncx");
  xml->AddElement("package", "spine", spine.head());
  for (const char* place : {"metadata", "manifest", "spine"}) xml->KeepPlace(place);
  // An empty guide is invalid: the guide is made with its first reference.
  return 0;
}

int CreateNcx(EpubDocumentSet* set, const char* title, const char* identifier) {
  // Same pattern as CreateOpf: a fresh document, with the runs of the old one cleared.
  if (!set || !NewDocument(set->ncx)) return EPUB_ERR_CREATE;
  set->ncxRuns.clear();
  XMLBase* xml = set->ncx;
  XmlAttributeList ncx;
  ncx.Add("xmlns", kNcxNamespace).Add("version", "2005-1");
  int result = xml->AddElement(nullptr, "ncx", ncx.head());
  if (result != 0) return result;
  xml->AddElement("ncx", "head", nullptr);
  // A null identifier gives an empty uid rather than a null attribute value.
  const std::pair<const char*, std::string> metas[] = {
      {"dtb:uid", identifier ? identifier : ""},
      {"dtb:depth", "2"},
      {"dtb:totalPageCount", "0"},
      {"dtb:maxPageNumber", "0"},
  };
  for (const auto& meta : metas) {
    XmlAttributeList attributes;
    attributes.Add("name", meta.first).Add("content", meta.second);
    xml->AddElement("head", "meta", attributes.head());
  }
  xml->AddElement("ncx", "docTitle", nullptr);
  xml->AddElement("docTitle", "text", nullptr);
  xml->SetContent("docTitle/text", EscapeAmpersands(title).c_str());
  xml->AddElement("ncx", "navMap", nullptr);
  xml->KeepPlace("navMap");
  return 0;
}

namespace {

// The page document CreatePage makes, without its runs.
int BuildPage(EpubDocumentSet* set, const char* title) {
  // Resets plainPage because the set now has a real tree. The runs are left as they are, so
  // MakePageDocument can re-mark them.
  if (!set || !NewDocument(set->page)) return EPUB_ERR_CREATE;
  set->plainPage = false;
  XMLBase* xml = set->page;
  XmlAttributeList html;
  html.Add("xmlns", kXhtmlNamespace);
  int result = xml->AddElement(nullptr, "html", html.head());
  if (result != 0) return result;
  xml->AddElement("html", "head", nullptr);
  xml->AddElement("head", "title", nullptr);
  xml->SetContent("title", EscapeAmpersands(title).c_str());
  XmlAttributeList meta;
  meta.Add("name", "Adept.resource");
  xml->AddElement("head", "meta", meta.head());
  XmlAttributeList link;
  link.Add("rel", "stylesheet").Add("type", "text/css").Add("href", "main.css");
  xml->AddElement("head", "link", link.head());
  xml->AddElement("html", "body", nullptr);
  xml->KeepPlace("body");
  return 0;
}

// A numbered page's bytes around its title and its runs, as the saver lays
// out a page whose body holds marks alone.
struct PageTemplate {
  // beforeTitle ends with "<title>", afterTitle runs from "</title>" to where the runs go, and
  // afterRuns is the rest of the page.
  std::string beforeTitle, afterTitle, afterRuns;
  bool ok = false;
};

const PageTemplate& NumberedPageTemplate() {
  // Built once, on first use: a sample page titled "0" with one body mark whose writer emits the
  // byte 0x01. The saved bytes are split at the title and at that byte. The split requires exactly
  // one title string, with the marker after it. Otherwise ok stays false, and CreateNumberedPage
  // falls back to real documents.
  static const PageTemplate made = [] {
    PageTemplate t;
    EpubDocumentSet page;
    std::string laid;
    const std::string title = "<title>0</title>";
    if (BuildPage(&page, "0") != 0 || page.page->AddMark("body") != 0 ||
        page.page->SaveToMemory(laid, [](int, const XMLBase::ByteSink& out) { return out("\x01", 1); }) != 0)
      return t;
    size_t at = laid.find(title);
    size_t runs = laid.find('\x01');
    if (at == std::string::npos || runs == std::string::npos || runs < at || laid.find(title, at + 1) != std::string::npos)
      return t;
    // at+7 keeps "<title>"; at+8 skips the one-byte sample title "0".
    t.beforeTitle = laid.substr(0, at + 7);
    t.afterTitle = laid.substr(at + 8, runs - at - 8);
    t.afterRuns = laid.substr(runs + 1);
    t.ok = true;
    return t;
  }();
  return made;
}

// Gives a plain page its document, a mark in its body for each run.
int MakePageDocument(EpubDocumentSet* set) {
  // Non-plain pages already have a tree. A plain page's runs get marks 0, 1, 2... in order, which
  // must equal their indices in pageRuns; any other number fails with EPUB_ERR_CREATE.
  if (!set->plainPage) return 0;
  int result = BuildPage(set, set->pageTitle.c_str());
  for (size_t k = 0; result == 0 && k < set->pageRuns.size(); ++k)
    if (set->page->AddMark("body") != static_cast<int>(k)) result = EPUB_ERR_CREATE;
  return result;
}

// A plain page's run that takes the next entry of its kind.
EntryRun* PlainRunAtEnd(std::vector<EntryRun>& runs, EntryRun::Kind kind) {
  // A plain page's body holds nothing but runs, so the last run is always at the end. A new run
  // starts only when the kind changes: paragraph, paragraph, image gives two runs.
  if (runs.empty() || runs.back().kind != kind) runs.push_back(EntryRun{kind, {}});
  return &runs.back();
}

EntryRun* PageRunAtEnd(EpubDocumentSet* set, EntryRun::Kind kind) {
  return set->plainPage ? PlainRunAtEnd(set->pageRuns, kind) : RunAtEnd(set->page, set->pageRuns, kind);
}

bool HasPage(const EpubDocumentSet* set) { return set && (set->page || set->plainPage); }

// The page's bytes into `bytes`.
int LayPage(EpubDocumentSet* set, std::string& bytes) {
  const XMLBase::MarkWriter runs = RunWriter(set->pageRuns);
  // The template was cut from a body holding a mark, so a page with no runs is built as a tree and
  // laid out by the saver instead.
  if (set->plainPage && set->pageRuns.empty() && MakePageDocument(set) != 0) return -1;
  if (!set->plainPage) return set->page->SaveToMemory(bytes, runs) == 0 ? 0 : -1;
  const PageTemplate& page = NumberedPageTemplate();
  const XMLBase::ByteSink out = [&bytes](const char* text, size_t size) {
    bytes.append(text, size);
    return true;
  };
  // assign replaces whatever the buffer held from the previous page. The title is the page
  // number's digits, so it needs no escaping.
  bytes.assign(page.beforeTitle).append(set->pageTitle).append(page.afterTitle);
  // The sink never fails, so the writer's results are not checked.
  for (size_t k = 0; k < set->pageRuns.size(); ++k) runs(static_cast<int>(k), out);
  bytes += page.afterRuns;
  return 0;
}

}  // namespace

int CreatePage(EpubDocumentSet* set, const char* title) {
  // Runs of a previous page are dropped before the new tree is built.
  if (!set) return EPUB_ERR_CREATE;
  set->pageRuns.clear();
  return BuildPage(set, title);
}

int CreateNumberedPage(EpubDocumentSet* set, int n) {
  if (!set) return EPUB_ERR_CREATE;
  // Without a usable template, the numbered page is a real document titled with the number.
  if (!NumberedPageTemplate().ok) return CreatePage(set, std::to_string(n).c_str());
  // A plain page keeps no tree: any old one is freed and only the title is kept.
  delete set->page;
  set->page = nullptr;
  set->pageRuns.clear();
  set->plainPage = true;
  set->pageTitle = std::to_string(n);
  return 0;
}

int AddManifestItem(EpubDocumentSet* opfSet, const char* id, const char* href) {
  if (!opfSet || !opfSet->opf) return EPUB_ERR_NO_PAGE;
  // A href without an extension yields no media type, and then no entry is added and 0 is
  // returned.
  std::string type = MediaTypeOf(href ? href : "");
  if (type.empty()) return 0;
  std::string cleanId = CleanXmlText(id ? id : "");
  // Without a manifest (or spine) the entry has no place: nothing is added, as for a node.
  EntryRun* items = RunAtEnd(opfSet->opf, opfSet->opfRuns, EntryRun::kItem);
  if (!items) return 0;
  AddField(items->fields, cleanId);
  AddField(items->fields, CleanXmlText(href));
  AddField(items->fields, CleanXmlText(type.c_str()));
  // Each XHTML item also gets a spine itemref with the same id, so reading order follows the order
  // items are added.
  if (type == "application/xhtml+xml") {
    EntryRun* refs = RunAtEnd(opfSet->opf, opfSet->opfRuns, EntryRun::kItemref);
    if (refs) AddField(refs->fields, cleanId);
  }
  return 0;
}

int AddNavPoint(EpubDocumentSet* ncxSet, int playOrder, int n, const char* href) {
  if (!ncxSet || !ncxSet->ncx) return EPUB_ERR_NO_PAGE;
  EntryRun* points = RunAtEnd(ncxSet->ncx, ncxSet->ncxRuns, EntryRun::kNavPoint);
  if (!points) return 0;
  AddField(points->fields, std::to_string(playOrder));
  // The label is n's digits, which is why AppendNavPoint takes it as already-escaped text.
  AddField(points->fields, std::to_string(n));
  AddField(points->fields, CleanXmlText(href ? href : ""));
  return 0;
}

int AddPageItem(EpubDocumentSet* opfSet, int n) {
  // Numbers below 1 are stored as ordinary entries with the same id and href; only positive
  // numbers go into ranges.
  if (n < 1) {
    const std::string id = "page-" + std::to_string(n);
    return AddManifestItem(opfSet, id.c_str(), (id + ".html").c_str());
  }
  if (!opfSet || !opfSet->opf) return EPUB_ERR_NO_PAGE;
  EntryRun* items = RunAtEnd(opfSet->opf, opfSet->opfRuns, EntryRun::kItem);
  if (!items) return 0;
  AddPage(*items, n, 0);
  // The itemref is added only after its item, keeping spine order equal to manifest order.
  if (EntryRun* refs = RunAtEnd(opfSet->opf, opfSet->opfRuns, EntryRun::kItemref)) AddPage(*refs, n, 0);
  return 0;
}

int AddPageNavPoint(EpubDocumentSet* ncxSet, int playOrder, int n) {
  // Play order 0 is AddPage's marker for "no play order", and a range counts play orders up from
  // P, so non-positive values take the ordinary form.
  if (n < 1 || playOrder < 1) {
    const std::string href = "page-" + std::to_string(n) + ".html";
    return AddNavPoint(ncxSet, playOrder, n, href.c_str());
  }
  if (!ncxSet || !ncxSet->ncx) return EPUB_ERR_NO_PAGE;
  if (EntryRun* points = RunAtEnd(ncxSet->ncx, ncxSet->ncxRuns, EntryRun::kNavPoint)) AddPage(*points, n, playOrder);
  return 0;
}

int WriteParagraph(EpubDocumentSet* pageSet, const char* text) {
  if (!HasPage(pageSet)) return EPUB_ERR_NO_PAGE;
  std::string plain;
  // Text whose only reference is "&amp;" becomes a packed field. Any other '&' forces a real tree
  // and a p node filled by the entity-aware setter. That node follows the marks, so the next
  // packed paragraph starts a new run after it, keeping order.
  if (PlainText(text ? text : "", plain)) {
    if (EntryRun* run = PageRunAtEnd(pageSet, EntryRun::kParagraph)) AddField(run->fields, CleanXmlText(plain.c_str()));
    return 0;
  }
  if (int made = MakePageDocument(pageSet)) return made;
  XmlAttributeList p;
  p.Add("class", "text");
  pageSet->page->AddElement("body", "p", p.head());
  pageSet->page->SetContent("p", text);
  return 0;
}

int WriteImageDiv(EpubDocumentSet* pageSet, const char* src) {
  if (!HasPage(pageSet)) return EPUB_ERR_NO_PAGE;
  // A null src becomes an empty one.
  if (EntryRun* run = PageRunAtEnd(pageSet, EntryRun::kImageDiv)) AddField(run->fields, CleanXmlText(src ? src : ""));
  return 0;
}

int WriteSvgCover(EpubDocumentSet* pageSet, const char* src) {
  if (!HasPage(pageSet)) return EPUB_ERR_NO_PAGE;
  // The SVG cover needs real nodes, so a plain page gets its tree first.
  if (int made = MakePageDocument(pageSet)) return made;
  XMLBase* xml = pageSet->page;
  xml->AddElement("body", "div", nullptr);
  XmlAttributeList svg;
  svg.Add("xmlns", kSvgNamespace).Add("xmlns:xlink", kXlinkNamespace).Add("version", "1.1")
      .Add("width", "100%").Add("height", "100%").Add("preserveAspectRatio", "none");
  xml->AddElement("div", "svg", svg.head());
  XmlAttributeList image;
  image.Add("width", "100%").Add("height", "100%").Add("xlink:href", src ? src : "");
  xml->AddElement("svg", "image", image.head());
  return 0;
}

int AddCoverEntries(EpubDocumentSet* opfSet, const char* coverHref, const char* imageHref) {
  // These entries are nodes, not runs. Later manifest or spine entries therefore start new runs
  // after them.
  if (!opfSet || !opfSet->opf) return EPUB_ERR_NO_PAGE;
  XMLBase* xml = opfSet->opf;
  XmlAttributeList meta;
  meta.Add("name", "cover").Add("content", "cover-image");
  xml->AddElement("metadata", "meta", meta.head());
  // The image's own media type: a PNG cover declared as JPEG is rejected.
  XmlAttributeList image;
  image.Add("id", "cover-image").Add("href", imageHref ? imageHref : "").Add("media-type", MediaTypeOf(imageHref ? imageHref : ""));
  xml->AddElement("manifest", "item", image.head());
  XmlAttributeList page;
  page.Add("id", "title").Add("href", coverHref ? coverHref : "").Add("media-type", "application/xhtml+xml");
  xml->AddElement("manifest", "item", page.head());
  XmlAttributeList itemref;
  itemref.Add("idref", "title");
  xml->AddElement("spine", "itemref", itemref.head());
  // The guide is added on the first call only; later calls add references to the same guide.
  if (!xml->FindElement("guide")) xml->AddElement("package", "guide", nullptr);
  XmlAttributeList reference;
  reference.Add("href", coverHref ? coverHref : "").Add("type", "cover").Add("title", "Cover");
  xml->AddElement("guide", "reference", reference.head());
  return 0;
}

int SetBookTitle(EpubDocumentSet* opfSet, EpubDocumentSet* ncxSet, const char* title) {
  if (!opfSet || !opfSet->opf || !ncxSet || !ncxSet->ncx) return EPUB_ERR_NO_PAGE;
  std::string text = EscapeAmpersands(title);
  // The navigation title is set only if the package title succeeded.
  int result = opfSet->opf->SetContent("dc:title", text.c_str());
  if (result == 0) result = ncxSet->ncx->SetContent("docTitle/text", text.c_str());
  return result;
}

int SavePage(EpubDocumentSet* pageSet, const char* path) {
  // Every failure is collapsed to -1.
  if (!HasPage(pageSet)) return -1;
  // A plain page is laid out in memory and written in one piece; other pages go through the saver
  // with their run writer.
  if (pageSet->plainPage) {
    std::string bytes;
    return LayPage(pageSet, bytes) == 0 && WriteWholeFile(path, bytes) ? 0 : -1;
  }
  return SaveWithRuns(pageSet->page, pageSet->pageRuns, path) == 0 ? 0 : -1;
}

int SavePageAt(EpubDocumentSet* pageSet, int folderFd, const char* name, std::string& bytes) {
  // LayPage handles both plain and tree pages, so `bytes` always holds the whole page before the
  // single write.
  if (!HasPage(pageSet) || LayPage(pageSet, bytes) != 0) return -1;
  return common::WriteFileAt(folderFd, name, bytes.data(), bytes.size()) ? 0 : -1;
}

int SaveNcx(EpubDocumentSet* ncxSet, const char* path) {
  if (!ncxSet || !ncxSet->ncx) return EPUB_ERR_NO_PAGE;
  // Saved through the saver, with each navMap mark expanded from ncxRuns.
  return SaveWithRuns(ncxSet->ncx, ncxSet->ncxRuns, path);
}

int SaveOpf(EpubDocumentSet* opfSet, const char* path) {
  if (!opfSet || !opfSet->opf) return EPUB_ERR_NO_PAGE;
  // Saved through the saver, with manifest and spine marks expanded from opfRuns.
  return SaveWithRuns(opfSet->opf, opfSet->opfRuns, path);
}
