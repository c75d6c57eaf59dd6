// The line reader behind PdfTextReader: the lines of a range in reading
// order with their pages, handed out in pieces of at most the caller's size.
#ifndef BRACKEN_TEXT_READER_H
#define BRACKEN_TEXT_READER_H

#include <string>
#include <vector>

namespace bracken {

class TextReader {
 public:
  // Lines of one page (1-based), in order; empty lines are left out.
  // blockStarts: the indexes of the lines that begin a block, in order.
  void AddPage(int page, std::vector<std::string> lines, const std::vector<size_t>& blockStarts = {});

  // Resolves the hyphens' marks at line ends (see line_hyphens.h) once every
  // page is added: a word broken at a line end moves up whole to the line
  // that begins it, a line left empty goes (see bracken::JoinLineEnds).
  void JoinLineEnds();

  int page() const { return page_; }
  bool atEnd() const { return line_ >= lines_.size(); }
  size_t lineCount() const { return lines_.size(); }

  // Writes the next piece of at most size bytes and a terminator; a piece
  // never ends inside a UTF-8 sequence and prefers to end after a space.
  // False when nothing is left or size cannot hold a character.
  bool ReadLine(char* buffer, int size);

 private:
  struct Line {
    int page;
    std::string text;
    bool startsBlock;
  };
  std::vector<Line> lines_;
  size_t line_ = 0;
  size_t offset_ = 0;  // into the current line, when it is read in pieces
  int page_ = 0;
};

}  // namespace bracken

#endif
