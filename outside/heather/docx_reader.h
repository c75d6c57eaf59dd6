// One open DOCX document turned into a stream of book elements: a text per
// paragraph (or table row), and images written into a media folder of its own
// under the work folder. The footnotes and endnotes follow the body as
// paragraphs, each starting with the mark that the body shows where it
// refers to the note.
#ifndef HEATHER_DOCX_READER_H
#define HEATHER_DOCX_READER_H

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docx_package.h"
#include "docx_service.h"
#include "xml_reader.h"

namespace heather {

class DocxReader {
 public:
  DocxReader() = default;
  ~DocxReader() { Close(); }
  DocxReader(const DocxReader&) = delete;
  DocxReader& operator=(const DocxReader&) = delete;

  int Open(const std::string& docxPath, const std::string& workDir);
  // The next element (malloc'ed), or null at the end or on an error.
  DocxElement* Next();
  void Close();
  int error() const { return error_; }
  const std::string& mediaDir() const { return mediaDir_; }

 private:
  enum class FrameKind { kParagraph, kCell, kRow };
  struct Frame {
    FrameKind kind;
    std::string text;
    std::vector<std::string> cells;  // kRow
    bool listItem = false;           // kParagraph
    bool continued = false;          // kParagraph: a piece of it was already delivered
  };
  struct Pending {
    int kind;
    std::string value;
  };

  // Starts reading the next notes part; false when none is left (or one
  // failed, with the error set).
  bool OpenNotesPart();
  // "[1]" for a footnote, "[i]" for an endnote: numbered in the order first met.
  std::string NoteMark(bool endnote, const std::string& id);
  void HandleStart();
  void HandleEnd();
  void Append(const char* text);
  void EndFrame();
  void Deliver(std::string text, bool newParagraph);
  void DeliverPiece(Frame& paragraph);
  void AddImage(const std::string& relationshipId);
  bool InTable() const;
  std::string ExtractImage(const std::string& part);
  void Fail(int code);

  DocxPackage package_;
  std::unique_ptr<XmlReader> xml_;
  std::map<std::string, Relationship> relationships_;
  std::string mediaDir_;
  std::string mediaTag_;
  std::vector<Frame> frames_;
  std::deque<Pending> ready_;
  std::vector<std::string> tableImages_;  // images met inside a table, delivered after it
  std::vector<std::string> notesParts_;  // read after the body, in order
  size_t nextNotesPart_ = 0;
  std::map<std::pair<bool, std::string>, int> noteNumbers_;  // (endnote, id) -> number
  int noteCounts_[2] = {0, 0};
  std::string noteMark_;  // of the note being read
  bool inText_ = false;
  bool done_ = true;
  int error_ = 0;
};

}  // namespace heather

#endif
