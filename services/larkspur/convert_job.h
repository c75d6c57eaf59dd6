// Whole-file jobs: one text or MOBI file into one EPUB book in a single call.
#ifndef LARKSPUR_CONVERT_JOB_H
#define LARKSPUR_CONVERT_JOB_H

#include <string>

#include "mobi/mobi_reader.h"
#include "service_progress.h"

class EpubBuilder;

class ConvertJob {
 public:
  ConvertJob() = default;
  ~ConvertJob();
  ConvertJob(const ConvertJob&) = delete;
  ConvertJob& operator=(const ConvertJob&) = delete;

  int InitJob(const char* workDir);
  int RunTxtJob(const char* txtPath, const char* outputEpub, int user, EpubProgressCallback progress);
  int RunMobiJob(const char* mobiPath, const char* outputEpub, int user, EpubProgressCallback progress);
  // Removes the job's folders (epub_temp and process_tmp with theirs).
  void CleanUp();

  EpubBuilder* builder = nullptr;
  std::string workDir;
  std::string jobDir;      // ours, in the work folder; holds process_tmp
  std::string processDir;
  std::string title;
  std::string author;
  // Why the MOBI reader gave -1, for the developer tools.
  MobiFailure mobiFailure = MobiFailure::kNone;
};

// The text of a text file as UTF-8: UTF-8 with or without a byte-order mark,
// UTF-16 with one, else windows-1252; decided once for the whole file. False
// when the file cannot be read.
bool ReadTextFileUtf8(const char* path, std::string* text);

// The slots of the service table.
int ConvertTxtToEpub(const char* txtPath, const char* outputEpub, const char* workDir, int reserved1,
                     int reserved2, int user, EpubProgressCallback progress);
int ConvertMobiToEpub(const char* mobiPath, const char* outputEpub, const char* workDir, int user,
                      EpubProgressCallback progress);

#endif
