// One input of each fuzz target, run in a folder of its own: the fuzz targets
// and the regression test share these, so a fixture goes through exactly the
// path that found it. Each returns "" or what went wrong besides a crash
// (a file written where the code has no business writing).
#ifndef LARKSPUR_FUZZ_INPUTS_H
#define LARKSPUR_FUZZ_INPUTS_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "convert_job.h"
#include "epub_builder.h"
#include "fuzz_support.h"
#include "nettle.h"

namespace fuzz {

// Whether any file under `folder` holds `marker`.
inline bool TreeHolds(const std::string& folder, const std::string& marker) {
  for (const std::string& name : Entries(folder)) {
    std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? TreeHolds(path, marker)
                            : S_ISREG(st.st_mode) && ReadFile(path).find(marker) != std::string::npos)
      return true;
  }
  return false;
}

// The MOBI job on the bytes as a file.
inline std::string RunMobi(const std::string& base, const uint8_t* data, size_t size) {
  const std::string book = base + "/book.mobi", work = base + "/work", output = base + "/book.epub";
  MVMkdir(work.c_str());
  if (!WriteFile(book, data, size)) return "cannot write the input";
  ConvertMobiToEpub(book.c_str(), output.c_str(), work.c_str(), 0, nullptr);
  // The job removes its own folders; the book is the only thing it leaves.
  std::string wrong = Unexpected(work, {});
  if (wrong.empty()) wrong = Unexpected(base, {"book.mobi", "work", "book.epub"});
  std::remove(output.c_str());
  return wrong;
}

// The text job on the bytes as a file.
inline std::string RunTxt(const std::string& base, const uint8_t* data, size_t size) {
  const std::string text = base + "/book.txt", work = base + "/work", output = base + "/book.epub";
  MVMkdir(work.c_str());
  if (!WriteFile(text, data, size)) return "cannot write the input";
  ConvertTxtToEpub(text.c_str(), output.c_str(), work.c_str(), 0, 0, 0, nullptr);
  std::string wrong = Unexpected(work, {});
  if (wrong.empty()) wrong = Unexpected(base, {"book.txt", "work", "book.epub"});
  std::remove(output.c_str());
  return wrong;
}

// Marks the files outside the source folder: they must never reach a book.
const char kSecret[] = "outside-secret-7c1e";

// The source folder of the HTML import: a sibling image, one in a subfolder
// under a name with a space, a stylesheet, a second page, and a link that
// points out of the folder at a file one folder above.
inline bool PrepareHtmlFolder(const std::string& base) {
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
  auto image = [](const std::string& path, const unsigned char* head, size_t size, const std::string& tail) {
    std::string bytes(reinterpret_cast<const char*>(head), size);
    bytes += tail;
    return WriteFile(path, bytes.data(), bytes.size());
  };
  const std::string src = base + "/src";
  MVMkdir(src.c_str());
  MVMkdir((src + "/sub").c_str());
  MVMkdir((base + "/work").c_str());
  const std::string other = "<html><body><p id=\"top\">Other <a href=\"page.html#x\">back</a></p></body></html>";
  const std::string css = "p { color: red; background: url(pic.png) } @import \"../secret.css\";";
  return image(base + "/secret.png", png, sizeof png, kSecret) &&
         WriteFile(base + "/secret.css", kSecret, sizeof kSecret - 1) && image(src + "/pic.png", png, sizeof png, "pic") &&
         image(src + "/sub/deep image.gif", gif, sizeof gif, "deep") &&
         WriteFile(src + "/style.css", css.data(), css.size()) &&
         WriteFile(src + "/other.html", other.data(), other.size()) &&
         symlink("../secret.png", (src + "/link.png").c_str()) == 0;
}

// The bytes as a page imported into a book after a second page, in a folder
// that PrepareHtmlFolder made.
inline std::string RunHtmlImport(const std::string& base, const uint8_t* data, size_t size) {
  const std::string src = base + "/src", page = src + "/page.html", work = base + "/work",
                    output = base + "/book.epub";
  if (!WriteFile(page, data, size)) return "cannot write the input";
  std::string wrong;
  {
    EpubBuilder builder;
    if (builder.Begin(work.c_str(), "Fuzzed", "Nobody") != 0) return "cannot begin a book";
    builder.AddHtmlFile((src + "/other.html").c_str());
    builder.AddHtmlFile(page.c_str());
    // A page that writes the marker itself proves nothing either way.
    const bool pageHoldsIt = std::string(reinterpret_cast<const char*>(data), size).find(kSecret) != std::string::npos;
    if (!pageHoldsIt && TreeHolds(builder.TempDir(), kSecret))
      wrong = "a file from outside the source folder reached the book";
    builder.Finish(output.c_str());
    builder.DeleteTempDir();
  }
  if (wrong.empty()) wrong = Unexpected(work, {});
  if (wrong.empty()) wrong = Unexpected(src, {"page.html", "other.html", "pic.png", "sub", "style.css", "link.png"});
  if (wrong.empty()) wrong = Unexpected(src + "/sub", {"deep image.gif"});
  if (wrong.empty()) wrong = Unexpected(base, {"src", "work", "secret.png", "secret.css", "book.epub"});
  std::remove(output.c_str());
  return wrong;
}

}  // namespace fuzz

#endif
