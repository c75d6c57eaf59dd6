// One input of each foxglove fuzz target, run in a folder of its own: the
// fuzz targets and the regression test share these, so a fixture goes
// through exactly the path that found it. Each returns "" or what went wrong
// besides a crash.
#ifndef FOXGLOVE_FUZZ_INPUTS_H
#define FOXGLOVE_FUZZ_INPUTS_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "foxglove_service.h"
#include "fuzz_support.h"
#include "hhc_parser.h"
#include "list_file.h"
#include "nettle.h"

namespace fuzz {

// Whether a written href is a relative path that does not climb: no scheme,
// no leading separator, no ".." part (percent escapes decoded), and every &
// written as "&amp;" so that no reference can make one.
inline bool RelativeInside(const std::string& link) {
  size_t colon = link.find(':');
  if (link.empty() || link[0] == '/' || link[0] == '\\' ||
      (colon != std::string::npos && colon < link.find_first_of("/\\?#")))
    return false;
  for (size_t at = link.find('&'); at != std::string::npos; at = link.find('&', at + 1))
    if (link.compare(at, 5, "&amp;") != 0) return false;
  std::string part;
  size_t end = link.find_first_of("?#");
  for (size_t i = 0; i <= std::min(end, link.size()); ++i) {
    char c = i < std::min(end, link.size()) ? link[i] : '/';
    if (c == '%' && i + 2 < link.size()) {
      c = static_cast<char>(std::strtol(link.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    }
    if (c == '/' || c == '\\') {
      if (part == "..") return false;
      part.clear();
    } else {
      part += c;
    }
  }
  return true;
}

// "" when the tree page holds only the page's own tags, and every link is a
// relative path that does not climb.
inline std::string TreePageProblem(const std::string& page) {
  static const std::set<std::string> kTags = {
      "html", "/html", "head", "/head", "meta", "title", "/title", "link", "script", "/script", "body", "/body",
      "div",  "/div",  "h4",   "/h4",   "ul",   "/ul",   "li",    "/li",  "span",   "/span",   "a",    "/a"};
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    size_t end = page.find_first_of(" >", at);
    std::string name = page.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!kTags.count(name)) return "markup from the contents in the tree page: <" + name;
  }
  for (size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1)) {
    size_t href = page.find("href=\"", at);
    if (href == std::string::npos) return "a link without its address";
    href += 6;
    std::string link = page.substr(href, page.find('"', href) - href);
    if (!RelativeInside(link)) return "a link out of the folder: " + link;
  }
  return "";
}

// The bytes as a CHM through ChmToHtml (and so through the extraction
// helper), into a folder that held an older output folder.
inline std::string RunChm(const std::string& base, const uint8_t* data, size_t size) {
  static FoxgloveService* service = CreateFoxgloveService();
  const std::string chm = base + "/book.chm", out = base + "/out", templ = base + "/template";
  MVMkdir(out.c_str());
  MVMkdir(templ.c_str());
  MVMkdir((out + "/book").c_str());
  if (!WriteFile(out + "/book/old.txt", "old", 3)) return "cannot write the old folder";
  if (!WriteFile(chm, data, size)) return "cannot write the input";
  int result = service->ChmToHtml(service, chm.c_str(), (out + "/book.html").c_str(), templ.c_str(), nullptr, nullptr);
  std::string wrong;
  std::set<std::string> left = Entries(out);
  if (left != std::set<std::string>{"book"} && left != std::set<std::string>{"book", "book.html"})
    wrong = "more than the output beside it";
  else if (result != 0 && (left.size() != 1 || ReadFile(out + "/book/old.txt") != "old"))
    wrong = "a failed conversion changed the old folder";
  else if (result == 0 && Entries(out + "/book").count("old.txt"))
    wrong = "the old folder was not replaced";
  if (wrong.empty()) wrong = Unexpected(base, {"book.chm", "out", "template"});
  if (wrong.empty()) wrong = TreePageProblem(ReadFile(out + "/book/frame.html"));
  MVDeleteDir(out.c_str());
  return wrong;
}

// The bytes as a contents file through the parser and the tree page.
inline std::string RunHhc(const std::string& base, const uint8_t* data, size_t size) {
  const std::string page = base + "/frame.html";
  {
    HHCParser parser;
    parser.Parse(reinterpret_cast<const char*>(data), size);
    ListFile list;
    list.Init(page.c_str(), " ");
    if (list.AddRecord(parser.GetItem()) != 0 || list.ClearUp() != 0) return "the tree page failed";
  }
  std::string wrong = TreePageProblem(ReadFile(page));
  std::remove(page.c_str());
  return wrong;
}

}  // namespace fuzz

#endif
