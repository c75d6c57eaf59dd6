#include "convert_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "common/utf8.h"
#include "epub_builder.h"
#include "epub_service.h"
#include "mobi/fix_mobi_html.h"
#include "mobi/mobi_reader.h"
#include "nettle.h"
#include "platform.h"
#include "xml_arena.h"

namespace {

const size_t kChunk = 254;  // one line read of the text job
const int kLinesPerPage = 60;

bool OutputFolderExists(const char* outputEpub) {
  std::string folder = common::FolderOf(outputEpub);
  return folder.empty() || MVIsFileOrDirExists(folder.c_str());
}

std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) {
    uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    return bigEndian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
  };
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    common::AppendUtf8(out, c);
  }
  return out;
}

// Cuts a line (with its line feed, if any) into pieces of at most 254 bytes
// at character boundaries; a carriage return before the line end is not part
// of the line.
template <typename Each>
bool ForEachChunkOfLine(std::string& line, Each each) {
  bool feed = !line.empty() && line.back() == '\n';
  size_t stop = line.size() - (feed ? 1 : 0);
  if (stop > 0 && line[stop - 1] == '\r') {
    line.erase(stop - 1, 1);
  }
  size_t from = 0;
  while (from < line.size()) {
    size_t n = common::Utf8SafeCut(line.data() + from, line.size() - from, kChunk);
    if (n == 0) n = std::min(kChunk, line.size() - from);
    if (!each(line.substr(from, n))) return false;
    from += n;
  }
  return true;
}

// A text file read line by line in blocks, so that a book of any size costs a
// block and a line of memory. UTF-8 (with or without a byte-order mark) and
// windows-1252 are decoded line by line; a UTF-16 file, rare and twice the
// size of its text, is decoded whole.
class TextLines {
 public:
  ~TextLines() {
    if (file_) std::fclose(file_);
  }

  bool Open(const char* path) {
    file_ = std::fopen(path, "rb");
    if (!file_) return false;
    unsigned char head[3] = {};
    size_t got = std::fread(head, 1, 3, file_);
    if (std::ferror(file_)) return false;
    if (got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
      std::fclose(file_);
      file_ = nullptr;
      whole_ = true;
      return ReadTextFileUtf8(path, &text_);
    }
    start_ = got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    if (start_ == 0) {
      // Valid UTF-8 line by line is valid UTF-8 whole: no sequence holds a line feed.
      bool valid = true;
      bool read = Each([&](std::string& line) { return valid = common::IsValidUtf8(line); });
      if (!read && valid) return false;
      legacy_ = !valid;
    }
    return true;
  }

  // Calls `each` with every line, its line feed kept, as UTF-8; false when
  // the file cannot be read (or `each` stopped).
  template <typename F>
  bool Each(F each) {
    if (whole_) {
      size_t at = 0;
      std::string line;
      while (at < text_.size()) {
        size_t end = text_.find('\n', at);
        end = end == std::string::npos ? text_.size() : end + 1;
        line.assign(text_, at, end - at);
        at = end;
        if (!each(line)) return false;
      }
      return true;
    }
    if (std::fseek(file_, start_, SEEK_SET) != 0) return false;
    std::string line, decoded;
    std::vector<char> block(kBlock);
    size_t have = 0, at = 0;
    for (;;) {
      if (at == have) {
        have = std::fread(block.data(), 1, block.size(), file_);
        at = 0;
        if (have == 0) break;
      }
      const char* from = block.data() + at;
      const void* feed = std::memchr(from, '\n', have - at);
      size_t n = feed ? static_cast<const char*>(feed) - from + 1 : have - at;
      line.append(from, n);
      at += n;
      if (!feed) continue;
      if (!Deliver(line, decoded, each)) return false;
      line.clear();
    }
    if (std::ferror(file_)) return false;
    return line.empty() || Deliver(line, decoded, each);
  }

 private:
  static constexpr size_t kBlock = 256 * 1024;

  template <typename F>
  bool Deliver(std::string& line, std::string& decoded, F& each) {
    if (!legacy_) return each(line);
    decoded = os::Windows1252ToUtf8(line);
    return each(decoded);
  }

  FILE* file_ = nullptr;
  long start_ = 0;
  bool legacy_ = false;
  bool whole_ = false;
  std::string text_;  // a UTF-16 file's text
};

}  // namespace

bool ReadTextFileUtf8(const char* path, std::string* text) {
  std::string bytes;
  if (!common::ReadWholeFile(path, &bytes)) return false;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    *text = bytes.substr(3);
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
    *text = Utf16ToUtf8(bytes, 2, false);
  } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
    *text = Utf16ToUtf8(bytes, 2, true);
  } else if (common::IsValidUtf8(bytes)) {
    *text = std::move(bytes);
  } else {
    *text = os::Windows1252ToUtf8(bytes);
  }
  return true;
}

ConvertJob::~ConvertJob() {
  CleanUp();
  delete builder;
}

int ConvertJob::InitJob(const char* dir) {
  builder = new (std::nothrow) EpubBuilder;
  if (!builder) return EPUB_ERR_CREATE;
  workDir = dir ? dir : "";
  return 0;
}

void ConvertJob::CleanUp() {
  if (builder) builder->DeleteTempDir();
  if (!jobDir.empty()) common::RemoveTree(jobDir);
  jobDir.clear();
  processDir.clear();
}

int ConvertJob::RunTxtJob(const char* txtPath, const char* outputEpub, int user, EpubProgressCallback progress) {
  if (MVIsStrNullOrEmpty(outputEpub) || MVIsStrNullOrEmpty(txtPath)) return EPUB_ERR_ARGUMENT;
  if (!OutputFolderExists(outputEpub)) return EPUB_ERR_OUTPUT_DIR;
  int result = builder->Begin(workDir.c_str(), title.c_str(), author.c_str());
  if (result != 0) return result;
  TextLines text;
  if (!text.Open(txtPath)) return EPUB_ERR_OPEN;
  long chunks = 0;
  if (!text.Each([&](std::string& line) {
        return ForEachChunkOfLine(line, [&](const std::string&) { return ++chunks, true; });
      }))
    return EPUB_ERR_OPEN;
  const int pages = static_cast<int>((chunks + kLinesPerPage - 1) / kLinesPerPage);
  const int total = pages + 1;
  if ((result = builder->NewPage()) != 0) return result;
  int step = 0;
  if (pages > 0) {
    step = 1;
    if (progress && progress(user, step, total) == PROGRESS_CANCEL) return 0;
  }
  int onPage = 0;
  bool cancelled = false;
  bool read = text.Each([&](std::string& line) {
    return ForEachChunkOfLine(line, [&](const std::string& chunk) {
      if (onPage == kLinesPerPage) {
        if ((result = builder->EndPage()) != 0 || (result = builder->NewPage()) != 0) return false;
        onPage = 0;
        ++step;
        if (progress && progress(user, step, total) == PROGRESS_CANCEL) return !(cancelled = true);
      }
      ++onPage;
      result = builder->AddTextLine(chunk.c_str());
      return result == 0;
    });
  });
  if (!read && result == 0 && !cancelled) return EPUB_ERR_OPEN;
  if (cancelled) return 0;
  if (result != 0) return result;
  if ((result = builder->EndPage()) != 0 || (result = builder->Finish(outputEpub)) != 0) return result;
  if (progress) progress(user, step + 1, total);
  return 0;
}

int ConvertJob::RunMobiJob(const char* mobiPath, const char* outputEpub, int user, EpubProgressCallback progress) {
  if (!MVIsFileExists(mobiPath) || MVIsStrNullOrEmpty(outputEpub)) return EPUB_ERR_ARGUMENT;
  if (!OutputFolderExists(outputEpub)) return EPUB_ERR_OUTPUT_DIR;
  if (!MVIsFileOrDirExists(workDir.c_str())) return EPUB_ERR_NOT_FOUND;
  auto cancelled = [&](int step) { return progress && progress(user, step, 10) == PROGRESS_CANCEL; };
  // The book's trees are built and freed here: their nodes come from a region.
  XmlArena::Scope region;
  std::unique_ptr<MobiReader> reader(new (std::nothrow) MobiReader);
  if (!reader) return EPUB_ERR_CREATE;
  int result = reader->Open(mobiPath);
  if (result != 0) return result;
  if (cancelled(1)) return 0;
  // The book's files go into a folder of this job's own, as the book's do.
  if (jobDir.empty()) jobDir = common::MakeTemporaryFolder(workDir);
  if (jobDir.empty()) return EPUB_ERR_WRITE;
  processDir = jobDir + "/process_tmp";
  MVMkdir(processDir.c_str());
  // The book's HTML goes to the page as the parsed document, never through
  // a file, and without the attributes that the page would drop.
  xmlDocPtr html = nullptr;
  if (reader->ConvertToDocument(processDir.c_str(), &html, ImportDropsAttribute) != 0) {
    mobiFailure = reader->Failure();
    // A KF8 book that cannot be read, and files that cannot be written, say
    // so with codes of their own.
    if (mobiFailure == MobiFailure::kWrite) return EPUB_ERR_WRITE;
    return mobiFailure == MobiFailure::kKf8Flows || mobiFailure == MobiFailure::kKf8NoText ? EPUB_ERR_KF8_TEXT : -1;
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> page(html, xmlFreeDoc);
  if (cancelled(6)) return 0;
  if ((result = builder->Begin(workDir.c_str(), reader->GetTitle(), reader->GetAuthor())) != 0) return result;
  if (cancelled(7)) return 0;
  std::string cover = processDir + "/" + reader->GetCover();
  if (!reader->GetCover().empty() && MVIsFileExists(cover.c_str()) &&
      (result = builder->AddCover(cover.c_str())) != 0)
    return result;
  if (cancelled(8)) return 0;
  // The page is what the import of the saved HTML would make of it.
  xmlDocPtr read = AsSavedAndRead(page.release());
  if (!read) return EPUB_ERR_OPEN;
  if ((result = builder->AddHtmlDocument(read, (processDir + "/tmp.html").c_str())) != 0) return result;
  if (cancelled(9)) return 0;
  builder->AppendCss(
      "p { display: block; \n margin-bottom: 0; \nmargin-left: 0; \nmargin-right: 0; \nmargin-top: 0; \n"
      "text-indent: 1em }");
  if ((result = builder->Finish(outputEpub)) != 0) return result;
  if (progress) progress(user, 10, 10);
  return 0;
}

int ConvertTxtToEpub(const char* txtPath, const char* outputEpub, const char* workDir, int, int, int user,
                     EpubProgressCallback progress) {
  if (MVIsStrNullOrEmpty(txtPath) || MVIsStrNullOrEmpty(outputEpub) || !MVIsFileOrDirExists(workDir))
    return EPUB_ERR_ARGUMENT;
  std::unique_ptr<ConvertJob> job(new (std::nothrow) ConvertJob);
  if (!job) return EPUB_ERR_CREATE;
  int result = job->InitJob(workDir);
  if (result == 0) result = job->RunTxtJob(txtPath, outputEpub, user, progress);
  job->CleanUp();
  return result;
}

int ConvertMobiToEpub(const char* mobiPath, const char* outputEpub, const char* workDir, int user,
                      EpubProgressCallback progress) {
  std::unique_ptr<ConvertJob> job(new (std::nothrow) ConvertJob);
  if (!job) return EPUB_ERR_CREATE;
  int result = job->InitJob(workDir);
  if (result == 0) result = job->RunMobiJob(mobiPath, outputEpub, user, progress);
  job->CleanUp();
  return result;
}
