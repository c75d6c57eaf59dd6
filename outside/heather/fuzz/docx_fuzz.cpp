// The DOCX package and reader over the bytes as a file: every element is
// read, and the reader leaves nothing behind in its work folder once closed.
#include <dirent.h>
#include <cerrno>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docx_reader.h"
#include "nettle.h"

namespace {

// One folder per process under TMPDIR, removed at exit.
std::string& Base() {
  static std::string base;
  return base;
}

void RemoveBase() { MVDeleteDir(Base().c_str()); }

// The first name in the folder ("" when it is empty), or why it cannot be read.
std::string FirstEntry(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::string("(the folder cannot be read: ") + std::strerror(errno) + ")";
  std::string first;
  while (dirent* e = readdir(dir))
    if (first.empty() && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) first = e->d_name;
  closedir(dir);
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Base().empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/heather-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    Base() = pattern;
    MVMkdir((pattern + "/work").c_str());
    std::atexit(RemoveBase);
  }
  const std::string file = Base() + "/in.docx", work = Base() + "/work";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  {
    heather::DocxReader reader;
    if (reader.Open(file, work) == 0) {
      while (DocxElement* element = reader.Next()) {
        if (element->kind == DOCX_ELEMENT_TEXT && (!element->text || !*element->text)) std::abort();
        if (element->kind == DOCX_ELEMENT_IMAGE &&
            std::strncmp(element->image, reader.mediaDir().c_str(), reader.mediaDir().size()) != 0)
          std::abort();
        std::free(element->text);
        std::free(element->image);
        std::free(element);
      }
    }
  }
  const std::string left = FirstEntry(work);
  if (!left.empty()) {
    std::fprintf(stderr, "the reader left files in its work folder: %s\n", left.c_str());
    std::abort();
  }
  return 0;
}
