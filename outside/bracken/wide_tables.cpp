#include "wide_tables.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <memory>
#include <map>
#include <vector>

#include "book_fonts.h"
#include "long_words.h"

namespace bracken {

namespace {

using Names = std::vector<const char*>;

// How deep below the document the walk goes (a hostile page may nest
// elements far deeper than any book, and the walk recurses); HoldsStructure
// bounds the walks in a table's cells by it too.
constexpr int kDeepest = 256;

bool IsOneOf(const xmlNode* node, const Names& names) {
  if (node->type != XML_ELEMENT_NODE) return false;
  const char* name = reinterpret_cast<const char*>(node->name);
  for (const char* n : names)
    if (!strcasecmp(name, n)) return true;
  return false;
}

bool Is(const xmlNode* node, const char* name) { return IsOneOf(node, {name}); }

// Blocks that a cell's line may hold as inline text.
const Names kParagraphs = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "center",
                           "address", "pre", "section", "article", "header", "footer", "aside", "nav",
                           "main", "figure", "figcaption"};
// Blocks that make a table's cell more than a line of text.
const Names kStructures = {"table", "ul", "ol", "li", "dl", "dt", "dd", "hr", "menu", "dir"};
const Names kTableParts = {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "col", "colgroup"};
const Names kRaw = {"style", "script", "head", "title"};

// The room MuPDF's own style sheet gives an element's sides, in points.
float Indent(const xmlNode* node) {
  if (Is(node, "blockquote")) return 80;
  if (IsOneOf(node, {"ul", "ol"})) return 30;
  if (Is(node, "dd")) return 40;
  return 0;
}

// Adds a declaration to the element's style attribute, last, so that it wins
// over the book's own.
void Declare(xmlNode* element, const std::string& declaration) {
  xmlChar* style = xmlGetProp(element, BAD_CAST "style");
  std::string value = style ? reinterpret_cast<char*>(style) : "";
  xmlFree(style);
  if (!value.empty()) value += ";";
  value += declaration;
  xmlSetProp(element, BAD_CAST "style", BAD_CAST value.c_str());
}

// Characters MuPDF breaks a line between: two ideographs, neither of them
// punctuation that may not end or begin a line. Kept to ranges every MuPDF
// of this line treats so; elsewhere a break is only at white space.
bool IsIdeograph(int cp) { return (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF); }

bool IsWhite(int cp) { return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n' || cp == '\f'; }

// A character of an unbreakable run: its text node, where it is in it, and
// its advance in em.
struct Letter {
  xmlNode* text;
  size_t at;
  float width;
};
using Run = std::vector<Letter>;

class PageFitter {
 public:
  PageFitter(float width, float fontSize, const CharacterWidth& widthOf)
      : width_(width), fontSize_(fontSize), widthOf_(widthOf) {}

  // The quotes and lists below node, under `indent` points of indentation,
  // and the tables among them.
  void Visit(xmlNode* node, float indent, int depth = 0) {
    if (depth > kDeepest) return;
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE || IsOneOf(child, kRaw)) continue;
      if (Is(child, "table")) {
        FitTable(child, indent, depth);
        continue;
      }
      float own = Indent(child);
      if (own > 0 && width_ - indent - own < kLeastColumn * width_) {
        Declare(child, "margin-left:0;margin-right:0;padding-left:0;padding-right:0");
        own = 0;
      }
      Visit(child, indent + own, depth + 1);
    }
  }

  // Where the zero-width spaces go: in each text node, the byte offsets.
  std::map<xmlNode*, std::vector<size_t>> breaks;

 private:
  // Whether the table holds a table, or a cell holds more than lines of text.
  static bool HoldsStructure(const xmlNode* node, int depth = 0) {
    // Deeper than we look counts as structure: such a table is laid out as blocks.
    if (depth > kDeepest) return true;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) continue;
      if (IsOneOf(child, kStructures) || HoldsStructure(child, depth + 1)) return true;
    }
    return false;
  }

  // The rows of the table, not of the tables in it.
  static void Rows(xmlNode* node, std::vector<xmlNode*>* rows) {
    for (xmlNode* child = node->children; child; child = child->next) {
      if (Is(child, "tr")) rows->push_back(child);
      else if (IsOneOf(child, {"thead", "tbody", "tfoot"})) Rows(child, rows);
    }
  }

  static void AsBlocks(xmlNode* node, int depth = 0) {
    if (depth > kDeepest) return;
    for (xmlNode* child = node->children; child; child = child->next) {
      if (Is(child, "table") || IsOneOf(child, kTableParts)) Declare(child, "display:block");
      if (child->type == XML_ELEMENT_NODE) AsBlocks(child, depth + 1);
    }
  }

  void FitTable(xmlNode* table, float indent, int depth) {
    std::vector<xmlNode*> rows;
    Rows(table, &rows);
    bool simple = true;
    int columns = 0;
    for (xmlNode* row : rows) {
      int cells = 0;
      for (xmlNode* cell = row->children; cell; cell = cell->next) {
        if (!IsOneOf(cell, {"td", "th"})) continue;
        ++cells;
        if (HoldsStructure(cell)) simple = false;
      }
      columns = std::max(columns, cells);
    }
    if (!simple) {
      Declare(table, "display:block");
      AsBlocks(table);
      Visit(table, indent, depth + 1);
      return;
    }
    // As wide as the room, whatever width the book gives it (this MuPDF's "auto").
    Declare(table, "width:auto");
    std::vector<Run> runs;
    for (xmlNode* row : rows)
      for (xmlNode* cell = row->children; cell; cell = cell->next) {
        if (!IsOneOf(cell, {"td", "th"})) continue;
        CellState state;
        InlineBlocks(cell, &state);
        Run run;
        ReadRuns(cell, &run, &runs);
        EndRun(&run, &runs);
      }
    float columnWidth = std::max(width_ - indent, width_ / 4) / std::max(1, columns);
    float usable = std::max(columnWidth - kCellSlack, 1.0f);
    float widest = 0;
    for (const Run& run : runs) {
      float em = 0;
      for (const Letter& letter : run) em += letter.width;
      widest = std::max(widest, em);
    }
    float scale = widest * fontSize_ > usable ? std::max(kMinTableScale, usable / (widest * fontSize_)) : 1;
    if (scale < 1) Declare(table, "font-size:" + std::to_string(static_cast<int>(scale * 100)) + "%");
    // A word still too wide breaks where it reaches the column's edge.
    for (const Run& run : runs) {
      float line = 0;
      for (const Letter& letter : run) {
        float advance = letter.width * fontSize_ * scale;
        if (line > 0 && line + advance > usable) {
          breaks[letter.text].push_back(letter.at);
          line = 0;
        }
        line += advance;
      }
    }
  }

  struct CellState {
    bool content = false;  // text on the cell's current line
    bool pending = false;  // a block ended: what follows takes a new line
  };

  static xmlNode* LineBreakBefore(xmlNode* node) {
    xmlNode* br = xmlNewDocNode(node->doc, node->ns, BAD_CAST "br", nullptr);
    return br ? xmlAddPrevSibling(node, br) : nullptr;
  }

  static bool IsBlankText(const xmlNode* text) {
    for (const xmlChar* c = text->content; c && *c; ++c)
      if (!IsWhite(*c)) return false;
    return true;
  }

  // The cell's paragraphs as inline text, each on a line of its own.
  static void InlineBlocks(xmlNode* node, CellState* state) {
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        if (IsBlankText(child)) continue;
        if (state->pending) LineBreakBefore(child);
        state->pending = false;
        state->content = true;
      } else if (Is(child, "br")) {
        state->content = state->pending = false;
      } else if (Is(child, "img")) {
        if (state->pending) LineBreakBefore(child);
        state->pending = false;
        state->content = true;
      } else if (IsOneOf(child, kParagraphs)) {
        if (state->content || state->pending) LineBreakBefore(child);
        state->content = state->pending = false;
        Declare(child, "display:inline;margin:0;padding:0");
        InlineBlocks(child, state);
        if (state->content) state->pending = true;
        state->content = false;
      } else if (child->type == XML_ELEMENT_NODE && !IsOneOf(child, kRaw)) {
        InlineBlocks(child, state);
      }
    }
  }

  static void EndRun(Run* run, std::vector<Run>* runs) {
    if (!run->empty()) runs->push_back(std::move(*run));
    run->clear();
  }

  // The unbreakable runs of the cell's text: they go on across inline
  // elements and end at white space, at a line break or picture, and between
  // ideographs.
  void ReadRuns(xmlNode* node, Run* run, std::vector<Run>* runs) {
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
        ReadText(child, run, runs);
      } else if (IsOneOf(child, {"br", "img"})) {
        EndRun(run, runs);
      } else if (child->type == XML_ELEMENT_NODE && !IsOneOf(child, kRaw)) {
        ReadRuns(child, run, runs);
      }
    }
  }

  void ReadText(xmlNode* text, Run* run, std::vector<Run>* runs) {
    if (!text->content) return;
    std::string content(reinterpret_cast<const char*>(text->content));
    int previous = -1;
    for (size_t at = 0; at < content.size();) {
      size_t length = 1;
      int cp = CharacterAt(content, at, &length);
      // Text nodes hold characters, never references.
      if (content[at] == '&') cp = '&', length = 1;
      if (IsWhite(cp) || cp == 0x200B || cp == 0xAD) {
        EndRun(run, runs);
      } else {
        if (IsIdeograph(cp) && IsIdeograph(previous)) EndRun(run, runs);
        run->push_back({text, at, widthOf_(cp < 0 ? '?' : cp)});
        // The line may break after a hyphen.
        if (cp == '-' || cp == 0x2010) EndRun(run, runs);
      }
      previous = cp;
      at += length;
    }
  }

  float width_, fontSize_;
  const CharacterWidth& widthOf_;
};

void InsertBreaks(const std::map<xmlNode*, std::vector<size_t>>& breaks) {
  for (const auto& node : breaks) {
    std::string content(reinterpret_cast<const char*>(node.first->content));
    std::string out;
    out.reserve(content.size() + node.second.size() * 3);
    size_t from = 0;
    for (size_t at : node.second) {
      out.append(content, from, at - from);
      out += kZeroWidthSpace;
      from = at;
    }
    out.append(content, from, std::string::npos);
    xmlNodeSetContentLen(node.first, BAD_CAST out.data(), static_cast<int>(out.size()));
  }
}

struct DocCloser {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The page's tree: as XML when it is well-formed (the tree MuPDF reads; in
// the encoding it declares, UTF-8 by default), else as HTML in UTF-8.
std::unique_ptr<xmlDoc, DocCloser> Parse(const std::string& page) {
  int size = static_cast<int>(std::min<size_t>(page.size(), INT32_MAX));
  xmlDoc* doc = xmlReadMemory(page.data(), size, nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc)
    doc = htmlReadMemory(page.data(), size, nullptr, "UTF-8",
                         HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  return std::unique_ptr<xmlDoc, DocCloser>(doc);
}

// Whether the page has anything to fit.
bool MayNeedFitting(const std::string& page) {
  for (const char* tag : {"<table", "<blockquote", "<ul", "<ol", "<dd", "<TABLE", "<BLOCKQUOTE", "<UL", "<OL", "<DD"})
    if (page.find(tag) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string FitTables(const std::string& page, float width, float fontSize, const CharacterWidth& widthOf) {
  if (!MayNeedFitting(page)) return page;
  auto doc = Parse(page);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) return page;
  PageFitter fitter(width, fontSize, widthOf);
  // From the document down: the root may be a table too.
  fitter.Visit(reinterpret_cast<xmlNode*>(doc.get()), 0);
  InsertBreaks(fitter.breaks);
  xmlBuffer* buffer = xmlBufferCreate();
  if (!buffer) return page;
  std::string out;
  xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_AS_XML);
  if (save) {
    xmlSaveDoc(save, doc.get());
    if (xmlSaveClose(save) >= 0) out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  }
  xmlBufferFree(buffer);
  return out.empty() ? page : out;
}

}  // namespace bracken
