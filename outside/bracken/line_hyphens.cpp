#include "line_hyphens.h"

#include <mupdf/fitz.h>
#include <mupdf/ucdn.h>

#include <algorithm>
#include <cstdint>

namespace bracken {

namespace {

int Category(int c) { return ucdn_get_general_category(static_cast<uint32_t>(c)); }

bool IsLetter(int c) {
  const int type = Category(c);
  return type >= UCDN_GENERAL_CATEGORY_LL && type <= UCDN_GENERAL_CATEGORY_LU;
}

bool IsCapital(int c) {
  const int type = Category(c);
  return type == UCDN_GENERAL_CATEGORY_LU || type == UCDN_GENERAL_CATEGORY_LT;
}

// Letters, their marks and digits make a word; what else stands at its ends
// (quotes, brackets, punctuation) does not.
bool IsWordRune(int c) {
  const int type = Category(c);
  return (type >= UCDN_GENERAL_CATEGORY_LL && type <= UCDN_GENERAL_CATEGORY_NO);
}

int FirstRune(const std::string& text, size_t at) {
  if (at >= text.size()) return 0;
  int rune = 0;
  fz_chartorune(&rune, text.c_str() + at);
  return rune;
}

bool IsMarkAt(const std::string& text, size_t at) {
  return text.compare(at, kLineEndMarkSize, kLineEndHyphen) == 0 ||
         text.compare(at, kLineEndMarkSize, kLineEndSoftHyphen) == 0;
}

// The word of a piece of text between spaces, in lower case, without the
// punctuation at its ends.
std::string Normalized(const std::string& piece) {
  std::string word, pending;
  for (size_t at = 0; at < piece.size();) {
    int rune = static_cast<unsigned char>(piece[at]);
    if (rune < 0x80)
      ++at;
    else
      at += static_cast<size_t>(fz_chartorune(&rune, piece.c_str() + at));
    if (IsWordRune(rune)) {
      word += pending;
      pending.clear();
    } else if (word.empty()) {
      continue;
    }
    char buf[FZ_UTFMAX];
    (IsWordRune(rune) ? word : pending).append(buf, static_cast<size_t>(fz_runetochar(buf, fz_tolower(rune))));
  }
  return word;
}

// The last letter of text, or 0.
int LastLetter(const std::string& text) {
  int last = 0;
  for (size_t at = 0; at < text.size();) {
    int rune = 0;
    at += static_cast<size_t>(fz_chartorune(&rune, text.c_str() + at));
    if (IsLetter(rune)) last = rune;
  }
  return last;
}

// True when the hyphen of a marked line end belongs to its word: before is
// the text before the mark back to a space, after the word after it. How
// the document writes the word elsewhere decides; a word it does not write
// elsewhere keeps its hyphen before a capital (a compound such as
// "Debian-Based"), unless it is written in capitals throughout.
bool KeepsHyphen(bool soft, const std::string& before, const std::string& after, const KnownWords& known) {
  if (soft) return false;
  const std::string head = Normalized(before), tail = Normalized(after);
  const size_t joined = known.Count(head + tail), hyphenated = known.Count(head + "-" + tail);
  if (joined || hyphenated) return hyphenated > joined;
  const int last = LastLetter(before);
  return IsCapital(FirstRune(after, 0)) && last && !IsCapital(last);
}

// The start of the character before at, not before from.
size_t RuneBefore(const std::string& text, size_t at, size_t from) {
  while (at > from && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) --at;
  return at > from ? at - 1 : from;
}

}  // namespace

void MarkLineEndHyphen(std::string& text, size_t lineStart) {
  if (text.size() < lineStart + 2) return;
  const size_t hyphen = RuneBefore(text, text.size(), lineStart);
  if (hyphen <= lineStart) return;
  const int last = FirstRune(text, hyphen);
  if (last != '-' && last != 0x2010 && last != 0xAD) return;
  if (!IsLetter(FirstRune(text, RuneBefore(text, hyphen, lineStart)))) return;
  text.replace(hyphen, std::string::npos, last == 0xAD ? kLineEndSoftHyphen : kLineEndHyphen);
}

bool EndsWithLineEndMark(const std::string& text) {
  return text.size() >= kLineEndMarkSize && IsMarkAt(text, text.size() - kLineEndMarkSize);
}

void KnownWords::AddText(const std::string& text) {
  bool afterMark = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      const std::string piece = text.substr(start, end - start);
      const bool marked = piece.find(kLineEndHyphen) != std::string::npos ||
                          piece.find(kLineEndSoftHyphen) != std::string::npos;
      if (!marked && !afterMark) {
        std::string word = Normalized(piece);
        if (!word.empty()) ++counts_[word];
      }
      afterMark = marked;
    }
    start = end + 1;
  }
}

size_t KnownWords::Count(const std::string& lowerWord) const {
  auto it = counts_.find(lowerWord);
  return it == counts_.end() ? 0 : it->second;
}

std::string ResolveLineEnds(const std::string& text, const KnownWords& known) {
  std::string out;
  out.reserve(text.size());
  size_t done = 0;
  for (size_t mark = text.find("\xEF\xBF"); mark != std::string::npos; mark = text.find("\xEF\xBF", mark + 1)) {
    if (!IsMarkAt(text, mark)) continue;
    const size_t space = mark == 0 ? std::string::npos : text.rfind(' ', mark - 1);
    const size_t wordStart = space == std::string::npos ? 0 : space + 1;
    size_t after = mark + kLineEndMarkSize;
    const size_t afterSpace = after < text.size() && text[after] == ' ' ? after + 1 : after;
    size_t afterEnd = text.find(' ', afterSpace);
    if (afterEnd == std::string::npos) afterEnd = text.size();
    const std::string next = text.substr(afterSpace, afterEnd - afterSpace);
    out.append(text, done, mark - done);
    // A word goes on only where a letter follows; before anything else (a
    // page number, a sign) the hyphen and the space stay.
    if (next.empty() || !IsLetter(FirstRune(next, 0))) {
      out += '-';
    } else {
      const bool soft = text.compare(mark, kLineEndMarkSize, kLineEndSoftHyphen) == 0;
      if (KeepsHyphen(soft, text.substr(wordStart, mark - wordStart), next, known)) out += '-';
      after = afterSpace;
    }
    done = after;
    mark = after - 1;
  }
  out.append(text, done, std::string::npos);
  return out;
}

namespace {

// A text ending with a mark and the text after it: the first word of next
// moves up, and next keeps the rest. Where next is another block, only a
// word that starts in lower case goes on. A text whose word does not go on
// takes a hyphen.
void JoinLineEnd(std::string& line, std::string* next, const KnownWords& known, bool sameBlock) {
  size_t end = 0;
  const int first = next ? FirstRune(*next, 0) : 0;
  if (IsLetter(first) && (sameBlock || !IsCapital(first))) {
    end = next->find(' ');
    if (end == std::string::npos) end = next->size();
  }
  line = ResolveLineEnds(end ? line + " " + next->substr(0, end) : line, known);
  if (!end) return;
  const size_t rest = next->find_first_not_of(' ', end);
  next->erase(0, rest == std::string::npos ? next->size() : rest);
}

bool StartsInLowerCase(const std::string& text) {
  const int first = FirstRune(text, 0);
  return IsLetter(first) && !IsCapital(first);
}

}  // namespace

void JoinLineEnds(const std::vector<TextPiece>& pieces) {
  // Most documents have no mark: they need no words counted.
  if (std::none_of(pieces.begin(), pieces.end(),
                   [](const TextPiece& piece) { return piece.text->find("\xEF\xBF") != std::string::npos; }))
    return;
  KnownWords known;
  for (const TextPiece& piece : pieces) known.AddText(*piece.text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string& text = *pieces[i].text;
    if (!EndsWithLineEndMark(text)) {
      if (text.find("\xEF\xBF") != std::string::npos) text = ResolveLineEnds(text, known);
      continue;
    }
    const TextPiece* next = nullptr;
    bool sameBlock = false;
    if (i + 1 < pieces.size() && !pieces[i + 1].startsBlock) {
      next = &pieces[i + 1];
      sameBlock = true;
    } else {
      for (size_t j = i + 1; j < pieces.size() && pieces[j].page <= pieces[i].page + 1; ++j) {
        if (!pieces[j].startsBlock || pieces[j].text->empty()) continue;
        if (StartsInLowerCase(*pieces[j].text)) {
          next = &pieces[j];
          break;
        }
      }
    }
    JoinLineEnd(text, next ? next->text : nullptr, known, sameBlock);
  }
}

}  // namespace bracken
