// Break opportunities in words too long for a line: MuPDF's HTML engine
// breaks lines only where the text allows it, so a word wider than its page
// would run off the page's edge and be lost.
#ifndef BRACKEN_LONG_WORDS_H
#define BRACKEN_LONG_WORDS_H

#include <string>

namespace bracken {

// A word of more characters than this gets a break opportunity (a zero-width
// space) after every kBreakStep characters from there on; shorter words are
// left as they are.
constexpr size_t kLongWord = 20;
constexpr size_t kBreakStep = 4;

constexpr char kZeroWidthSpace[] = "\xE2\x80\x8B";

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The length of the character at `at`: a character reference up to its ";",
// or one UTF-8 sequence.
size_t CharacterLength(const std::string& page, size_t at);

// The element name of a tag ("<p class=x>" gives "p", "</style>" gives "/style").
std::string TagName(const std::string& page, size_t at, size_t end);

// Where the tag that starts at `at` ends (its ">"; one inside a quoted
// attribute value does not end it), or npos.
size_t TagEnd(const std::string& page, size_t at);

// The (X)HTML page with the break opportunities in its text (not in tags,
// comments, character references, or style and script elements).
std::string AllowBreaksInLongWords(const std::string& page);

}  // namespace bracken

#endif
