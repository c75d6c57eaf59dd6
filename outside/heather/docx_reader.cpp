#include "docx_reader.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/image_type.h"
#include "common/staged_output.h"
#include "nettle.h"

namespace heather {
namespace {

const char* const kWordNs[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                               "http://purl.oclc.org/ooxml/wordprocessingml/main"};
const char* const kRelNs[] = {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                              "http://purl.oclc.org/ooxml/officeDocument/relationships"};
const char* const kDrawingNs[] = {"http://schemas.openxmlformats.org/drawingml/2006/main",
                                  "http://purl.oclc.org/ooxml/drawingml/main"};
const char kVmlNs[] = "urn:schemas-microsoft-com:vml";
const char kCompatibilityNs[] = "http://schemas.openxmlformats.org/markup-compatibility/2006";

const char kBullet[] = "\xE2\x80\xA2 ";  // U+2022 and a space
const char kCellSeparator[] = " | ";
constexpr int64_t kMaxImageSize = 256ll << 20;

// Image names are unique within the process, so the pages of one book never
// share a name even when two documents hold the same media part.
std::atomic<unsigned> imageCounter{0};

bool IsOneOf(const char* uri, const char* const (&list)[2]) {
  return std::strcmp(uri, list[0]) == 0 || std::strcmp(uri, list[1]) == 0;
}

bool Is(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }


// Control characters become spaces, runs of spaces one space, ends trimmed.
std::string Clean(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// An on/off value of WordprocessingML: on unless "0", "false" or "off".
bool IsOn(const std::string& value) {
  return !value.empty() && value != "0" && value != "false" && value != "off";
}

// n in lower-case Roman numerals (n > 0).
std::string Roman(int n) {
  static const struct {
    int value;
    const char* digits;
  } kSteps[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& step : kSteps)
    for (; n >= step.value; n -= step.value) out += step.digits;
  return out;
}

void AppendJoined(std::string* to, const std::string& text, const char* separator) {
  if (text.empty()) return;
  if (!to->empty()) *to += separator;
  *to += text;
}

DocxElement* MakeElement(int kind, const std::string& value) {
  DocxElement* element = static_cast<DocxElement*>(std::calloc(1, sizeof(DocxElement)));
  if (!element) return nullptr;
  element->kind = kind;
  char* copy = strdup(value.c_str());
  if (!copy) {
    std::free(element);
    return nullptr;
  }
  (kind == DOCX_ELEMENT_IMAGE ? element->image : element->text) = copy;
  return element;
}

}  // namespace

int DocxReader::Open(const std::string& docxPath, const std::string& workDir) {
  Close();
  struct stat st;
  if (docxPath.empty() || workDir.empty() || stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOCX_ERR_ARGUMENT;
  if (stat(docxPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DOCX_ERR_ARGUMENT;
  int rc = package_.Open(docxPath);
  if (rc) return rc;
  std::string main = package_.FindMainDocument(&rc);
  if (rc == 0) rc = package_.ReadRelationships(main, &relationships_);
  if (rc == 0) {
    // The notes follow the body: the footnotes, then the endnotes.
    notesParts_.clear();
    for (const char* type : {"/footnotes", "/endnotes"})
      for (const auto& rel : relationships_)
        if (EndsWith(rel.second.type, type) && !rel.second.target.empty()) notesParts_.push_back(rel.second.target);
  }
  if (rc == 0) {
    xml_.reset(new XmlReader);
    if (!xml_->OpenZipPart(package_.OpenPart(main))) rc = DOCX_ERR_XML;
  }
  if (rc == 0) {
    // A folder of ours: one that a killed run left is removed by a later one.
    std::string folder = common::MakeTemporaryFolder(workDir);
    if (!folder.empty()) {
      mediaDir_ = folder;
      mediaTag_ = folder.substr(folder.size() - 6);
    } else {
      rc = DOCX_ERR_WORK_DIR;
    }
  }
  if (rc) {
    Close();
    return rc;
  }
  done_ = false;
  error_ = 0;
  return 0;
}

void DocxReader::Close() {
  xml_.reset();
  package_.Close();
  relationships_.clear();
  frames_.clear();
  ready_.clear();
  tableImages_.clear();
  inText_ = false;
  done_ = true;
  notesParts_.clear();
  nextNotesPart_ = 0;
  noteNumbers_.clear();
  noteCounts_[0] = noteCounts_[1] = 0;
  noteMark_.clear();
  // Through the same code that made it, which holds its lock until then:
  // another library's copy of that code would leave the lock's descriptor open.
  if (!mediaDir_.empty()) common::RemoveTree(mediaDir_);
  mediaDir_.clear();
}

void DocxReader::Fail(int code) {
  if (!error_) error_ = code;
  done_ = true;
  ready_.clear();
}

DocxElement* DocxReader::Next() {
  while (ready_.empty() && !done_) {
    int rc = xml_->Read();
    if (rc < 0) {
      Fail(xml_->PartTooLarge() ? DOCX_ERR_TOO_LARGE : DOCX_ERR_XML);
      break;
    }
    if (rc == 0) {
      // A document cut short inside its body.
      if (!frames_.empty()) {
        Fail(DOCX_ERR_XML);
        break;
      }
      if (!OpenNotesPart()) done_ = true;
      continue;
    }
    switch (xml_->NodeType()) {
      case XML_READER_TYPE_ELEMENT:
        HandleStart();
        break;
      case XML_READER_TYPE_END_ELEMENT:
        HandleEnd();
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (inText_) Append(xml_->Value());
        break;
      default:
        break;
    }
  }
  if (ready_.empty()) return nullptr;
  Pending next = std::move(ready_.front());
  ready_.pop_front();
  DocxElement* element = MakeElement(next.kind, next.value);
  if (!element) Fail(DOCX_ERR_WORK_DIR);
  return element;
}

void DocxReader::HandleStart() {
  const char* name = xml_->LocalName();
  const char* ns = xml_->NamespaceUri();
  bool empty = xml_->IsEmptyElement();
  if (IsOneOf(ns, kWordNs)) {
    if (Is(name, "p") || Is(name, "tc") || Is(name, "tr")) {
      Frame frame;
      frame.kind = Is(name, "p") ? FrameKind::kParagraph : Is(name, "tc") ? FrameKind::kCell : FrameKind::kRow;
      frames_.push_back(std::move(frame));
      if (empty) EndFrame();
    } else if (Is(name, "t")) {
      inText_ = !empty;
    } else if (Is(name, "tab") || Is(name, "ptab")) {
      Append(" ");
    } else if (Is(name, "noBreakHyphen")) {
      Append("-");
    } else if (Is(name, "br") || Is(name, "cr")) {
      if (!frames_.empty() && frames_.back().kind == FrameKind::kParagraph && !InTable()) {
        frames_.back().text += '\n';
        DeliverPiece(frames_.back());
      } else {
        Append(" ");
      }
    } else if (Is(name, "numId")) {
      if (!frames_.empty() && frames_.back().kind == FrameKind::kParagraph)
        frames_.back().listItem = xml_->AttributeNs("val", ns) != "0";
    } else if (Is(name, "footnoteReference") || Is(name, "endnoteReference")) {
      // The note's mark where the body refers to it; a mark of the
      // author's own follows as text.
      std::string mark = NoteMark(Is(name, "endnoteReference"), xml_->AttributeNs("id", ns));
      if (!IsOn(xml_->AttributeNs("customMarkFollows", ns))) Append(mark.c_str());
    } else if (Is(name, "footnote") || Is(name, "endnote")) {
      // Separators are the page layout's, not notes.
      const std::string type = xml_->AttributeNs("type", ns);
      if (!type.empty() && type != "normal") {
        if (!empty) xml_->SkipSubtree();
      } else {
        noteMark_ = NoteMark(Is(name, "endnote"), xml_->AttributeNs("id", ns));
      }
    } else if (Is(name, "footnoteRef") || Is(name, "endnoteRef")) {
      Append(noteMark_.c_str());
    } else if (Is(name, "del") || Is(name, "moveFrom") || Is(name, "delText") || Is(name, "instrText") ||
               Is(name, "delInstrText") || Is(name, "tabs") || Is(name, "pPrChange") ||
               Is(name, "rPrChange") || Is(name, "numberingChange")) {
      // Deleted text, field codes, tab stops and old formatting are not content.
      if (!empty) xml_->SkipSubtree();
    }
  } else if (IsOneOf(ns, kDrawingNs) && Is(name, "blip")) {
    std::string id = xml_->AttributeNs("embed", kRelNs[0]);
    if (id.empty()) id = xml_->AttributeNs("embed", kRelNs[1]);
    AddImage(id);
  } else if (Is(ns, kVmlNs) && Is(name, "imagedata")) {
    std::string id = xml_->AttributeNs("id", kRelNs[0]);
    if (id.empty()) id = xml_->AttributeNs("id", kRelNs[1]);
    AddImage(id);
  } else if (Is(ns, kCompatibilityNs) && Is(name, "Fallback")) {
    // The fallback repeats the choice before it for older readers.
    if (!empty) xml_->SkipSubtree();
  }
}

void DocxReader::HandleEnd() {
  const char* name = xml_->LocalName();
  if (!IsOneOf(xml_->NamespaceUri(), kWordNs)) return;
  if (Is(name, "t")) {
    inText_ = false;
  } else if (Is(name, "p") || Is(name, "tc") || Is(name, "tr")) {
    if (!frames_.empty()) EndFrame();
  }
}

bool DocxReader::OpenNotesPart() {
  while (nextNotesPart_ < notesParts_.size()) {
    const std::string part = notesParts_[nextNotesPart_++];
    std::unique_ptr<PartReader> in = package_.OpenPart(part);
    // A notes part the package names but does not hold has no notes.
    if (!in) continue;
    std::map<std::string, Relationship> relationships;
    std::unique_ptr<XmlReader> xml(new XmlReader);
    if (package_.ReadRelationships(part, &relationships) != 0 || !xml->OpenZipPart(std::move(in))) {
      Fail(DOCX_ERR_XML);
      return false;
    }
    // The images of a note are named by its own part's relationships.
    relationships_ = std::move(relationships);
    xml_ = std::move(xml);
    noteMark_.clear();
    return true;
  }
  return false;
}

std::string DocxReader::NoteMark(bool endnote, const std::string& id) {
  auto found = noteNumbers_.find({endnote, id});
  int n = found != noteNumbers_.end() ? found->second : (noteNumbers_[{endnote, id}] = ++noteCounts_[endnote]);
  // Footnotes are counted 1, 2, 3 and endnotes i, ii, iii, as a word processor
  // numbers them by default.
  return "[" + (endnote ? Roman(n) : std::to_string(n)) + "]";
}

void DocxReader::Append(const char* text) {
  if (!frames_.empty()) frames_.back().text += text;
}

bool DocxReader::InTable() const {
  for (const Frame& frame : frames_)
    if (frame.kind != FrameKind::kParagraph) return true;
  return false;
}

void DocxReader::Deliver(std::string text, bool newParagraph) {
  if (text.empty()) return;
  ready_.push_back({DOCX_ELEMENT_TEXT, (newParagraph ? "\n" : "") + text});
}

// Hands out what a paragraph holds so far (at a line break or before an image).
void DocxReader::DeliverPiece(Frame& paragraph) {
  bool lineEnd = !paragraph.text.empty() && paragraph.text.back() == '\n';
  std::string text = Clean(paragraph.text);
  paragraph.text.clear();
  if (text.empty()) return;
  if (paragraph.listItem && !paragraph.continued) text = kBullet + text;
  // The line end joins the next piece of the paragraph with a space.
  Deliver(lineEnd ? text + "\n" : text, !paragraph.continued);
  paragraph.continued = true;
}

void DocxReader::EndFrame() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  std::string text;
  if (frame.kind == FrameKind::kRow) {
    bool any = false;
    for (const std::string& cell : frame.cells) any = any || !cell.empty();
    for (size_t i = 0; any && i < frame.cells.size(); ++i) {
      if (i) text += kCellSeparator;
      text += frame.cells[i];
    }
    AppendJoined(&text, Clean(frame.text), " ");
  } else {
    text = Clean(frame.text);
  }
  if (frames_.empty()) {
    if (frame.kind == FrameKind::kParagraph) {
      frame.text = text;
      DeliverPiece(frame);
    } else {
      Deliver(text, true);
    }
    // Images met inside a table follow it.
    for (const std::string& image : tableImages_) ready_.push_back({DOCX_ELEMENT_IMAGE, image});
    tableImages_.clear();
    return;
  }
  if (frame.kind == FrameKind::kParagraph && frame.listItem && !text.empty()) text = kBullet + text;
  Frame& parent = frames_.back();
  if (parent.kind == FrameKind::kRow && frame.kind == FrameKind::kCell)
    parent.cells.push_back(text);
  else
    AppendJoined(&parent.text, text, " ");
}

void DocxReader::AddImage(const std::string& relationshipId) {
  auto found = relationships_.find(relationshipId);
  if (found == relationships_.end()) return;
  const Relationship& rel = found->second;
  size_t slash = rel.type.rfind('/');
  if (rel.target.empty() || slash == std::string::npos || rel.type.compare(slash, std::string::npos, "/image") != 0)
    return;
  std::string file = ExtractImage(rel.target);
  if (file.empty()) return;
  if (InTable()) {
    tableImages_.push_back(file);
    return;
  }
  if (!frames_.empty()) {
    Frame& paragraph = frames_.back();
    DeliverPiece(paragraph);
    // What follows the image opens a paragraph of its own.
    paragraph.continued = false;
    paragraph.listItem = false;
  }
  ready_.push_back({DOCX_ELEMENT_IMAGE, file});
}

std::string DocxReader::ExtractImage(const std::string& part) {
  int64_t size = package_.PartSize(part);
  if (size <= 0 || size > kMaxImageSize) return "";
  std::unique_ptr<PartReader> in = package_.OpenPart(part);
  if (!in) return "";
  unsigned char buffer[65536];
  int64_t got = in->Read(buffer, sizeof buffer);
  // The formats a reading system shows; EMF, WMF and the rest are left out.
  common::ImageType type = got > 0 ? common::SniffImage(buffer, static_cast<size_t>(got)) : common::ImageType::kUnknown;
  if (!common::IsBookImage(type)) return "";
  std::string path =
      mediaDir_ + "/docx-" + mediaTag_ + "-" + std::to_string(++imageCounter) + "." + common::ImageExtension(type);
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  while (ok && got > 0) {
    const unsigned char* p = buffer;
    int64_t left = got;
    while (ok && left > 0) {
      ssize_t written = write(out, p, static_cast<size_t>(left));
      if (written < 0 && errno == EINTR) continue;
      ok = written > 0;
      p += written;
      left -= written;
    }
    if (ok) got = in->Read(buffer, sizeof buffer);
  }
  ok = ok && got == 0;
  const bool tooLarge = in->tooLarge();
  in.reset();
  if (out >= 0 && close(out) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    // A damaged image part is left out; one past its bound or a media folder
    // that cannot be written ends the stream.
    if (tooLarge) Fail(DOCX_ERR_TOO_LARGE);
    else if (out < 0 || got == 0) Fail(DOCX_ERR_WORK_DIR);
    return "";
  }
  return path;
}

}  // namespace heather
