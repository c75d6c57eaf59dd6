#include "hhc_parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foxglove_service.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

HHCParser::~HHCParser() { CleanUp(); }

int HHCParser::Init(const char* path) {
  CleanUp();
  if (!path || !*path) return FOXGLOVE_ERR_TOC;
  stream = std::fopen(path, "rb");
  if (!stream) return FOXGLOVE_ERR_TOC;
  return 0;
}

void HHCParser::CleanUp() {
  if (stream) std::fclose(stream);
  stream = nullptr;
  depth = 0;
  inQuote = inTag = inObject = false;
  tag.clear();
  entryName.clear();
  entryLocal.clear();
  for (HHCNode* item : items) {
    std::free(item->name);
    std::free(item->local);
    delete item;
  }
  items.clear();
  root = last = nullptr;
}

HHCNode* HHCParser::GetItem() {
  if (!stream) return root;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) Parse(buffer, got);
  return root;
}

void HHCParser::Parse(const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (!inTag) {
      // Quotes count only inside a tag: a stray one in the text must not
      // hide the tags after it.
      if (c == '<') {
        inTag = true;
        inQuote = false;
        tag.clear();
      }
      continue;
    }
    if (c == '"') {
      inQuote = !inQuote;
      tag += c;
    } else if (c == '>' && !inQuote) {
      inTag = false;
      HandleTag(tag);
    } else if (c == '\n') {
      // A tag split over lines keeps a blank where the line broke.
      tag += ' ';
    } else {
      tag += c;
    }
  }
}

void HHCParser::HandleTag(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  if (start == text.size()) return;
  size_t end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string name = Lower(text.substr(start, end - start));

  if (inObject) {
    if (name == "/object") {
      inObject = false;
      // Each object makes its entry when it closes, so several objects on one
      // line all count.
      if (!entryName.empty()) AddNode();
      entryName.clear();
      entryLocal.clear();
    } else if (name == "param") {
      std::string paramName, paramValue;
      GetParameters(text.substr(end), paramName, paramValue);
      if (paramName == "name" && entryName.empty()) entryName = paramValue;
      else if (paramName == "local" && entryLocal.empty()) entryLocal = paramValue;
    }
    return;
  }
  if (name == "ul") {
    ++depth;
  } else if (name == "/ul") {
    if (depth > 0) --depth;
  } else if (name == "object") {
    entryName.clear();
    entryLocal.clear();
    inObject = true;
  }
}

void HHCParser::GetParameters(const std::string& text, std::string& name, std::string& value) {
  size_t i = 0, n = text.size();
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < n && !IsBlank(text[i]) && text[i] != '=') ++i;
    std::string attribute = Lower(text.substr(start, i - start));
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n || text[i] != '=') return;
    ++i;
    while (i < n && IsBlank(text[i])) ++i;
    std::string attributeValue;
    if (i < n && text[i] == '"') {
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) close = n;
      attributeValue = text.substr(i + 1, close - i - 1);
      i = close < n ? close + 1 : n;
    } else {
      start = i;
      while (i < n && !IsBlank(text[i])) ++i;
      attributeValue = text.substr(start, i - start);
    }
    if (attribute == "name") name += Lower(attributeValue);
    else if (attribute == "value") value += attributeValue;
  }
}

void HHCParser::AddNode() {
  HHCNode* item = new HHCNode;
  item->name = strdup(entryName.c_str());
  item->local = entryLocal.empty() ? nullptr : strdup(entryLocal.c_str());
  item->depth = depth;
  items.push_back(item);

  if (!last) {
    root = item;
  } else {
    // Climb to the nearest entry at or above this depth; a deeper list hangs
    // below it (a jump of several levels still goes one level down), an equal
    // one follows it. Entries above the first entry's depth stay top-level.
    HHCNode* at = last;
    HHCNode* below = nullptr;
    while (at->depth > depth && at->parent) {
      below = at;
      at = at->parent;
    }
    if (at->depth >= depth) {
      item->parent = at->parent;
      at->nextSibling = item;
    } else if (below) {
      item->parent = at;
      below->nextSibling = item;
    } else {
      item->parent = at;
      at->firstChild = item;
    }
  }
  last = item;
}
