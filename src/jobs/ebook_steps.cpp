#include "jobs/ebook_steps.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <wx/filefn.h>

#include "core/app_util.h"
#include "core/domain_product.h"
#include "clover.h"
#include "core/service_text.h"
#include "epub_service.h"
#include "foxglove_service.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/kind_hooks.h"
#include "jobs/process_values.h"
#include "sorrel_service.h"

namespace {

bool HaveEpub() { return theEpubService && theEpubService->handle; }
bool HaveSorrel() { return theSorrelService && theSorrelService->context; }

int MissingEpub() { return FailMissingService("epubservice", EPUB_ERR_CREATE); }
int MissingSorrel() { return FailMissingService("sorrelservice", SORREL_ERR_WORK_DIR); }

}  // namespace

int OnTxtToEpubProgress(int /*user*/, int step, int total) { return ReportProgress(step, total); }

int OnMobiToEpubProgress(int user, int step, int total) { return OnTxtToEpubProgress(user, step, total); }

int ConvertMobiFile(const wxArrayInt&, const wxString& path, const wxString& out, const wxString&) {
  if (!theEpubService) return MissingEpub();
  return theEpubService->ConvertMobiToEpub(ToServiceText(path).c_str(), ToServiceText(out).c_str(),
                                           ToServiceText(GetWorkDir()).c_str(), 0, OnMobiToEpubProgress);
}

int ConvertTxtFile(const wxArrayInt&, const wxString& path, const wxString& out, const wxString&) {
  if (!theEpubService) return MissingEpub();
  return theEpubService->ConvertTxtToEpub(ToServiceText(path).c_str(), ToServiceText(out).c_str(),
                                          ToServiceText(GetWorkDir()).c_str(), 0, 0, 0, OnTxtToEpubProgress);
}

int ConvertChmFile(const wxArrayInt&, const wxString& path, const wxString& out, const wxString&) {
  if (!theFoxgloveService) return FailMissingService("foxgloveservice", FOXGLOVE_ERR_INPUT);
  return theFoxgloveService->ChmToHtml(theFoxgloveService, ToServiceText(path).c_str(), ToServiceText(out).c_str(),
                                       ToServiceText(GetTemplateDir()).c_str(), OnBookProgress, nullptr);
}

int BeginHtmlBook() {
  if (!HaveEpub()) return MissingEpub();
  return theEpubService->BeginEpub(theEpubService->handle, ToServiceText(GetWorkDir()).c_str(), nullptr, nullptr);
}

int AddHtmlToBook(const wxString& path) {
  if (!HaveEpub()) return EPUB_ERR_NO_BOOK;
  // A file that cannot be read, or holds nothing to read, fails alone and
  // leaves nothing in the book, so a merged book is made of the others.
  std::string narrow = ToServiceText(path);
  if (!wxFileExists(path)) return EPUB_ERR_NOT_FOUND;
  if (!std::ifstream(narrow, std::ios::binary)) return EPUB_ERR_OPEN;
  return theEpubService->ImportHtmlFile(theEpubService->handle, narrow.c_str());
}

int FinishHtmlBook(const wxArrayInt&, const wxString&, const wxString& out, const wxString&) {
  if (!HaveEpub()) return EPUB_ERR_NO_BOOK;
  return theEpubService->FinishEpub(theEpubService->handle, ToServiceText(out).c_str());
}

void ReleaseHtmlBook() {
  if (HaveEpub()) theEpubService->ReleaseEpub(theEpubService->handle);
}

int BeginWordBook() {
  if (!HaveSorrel()) return MissingSorrel();
  return theSorrelService->SetWorkDir(theSorrelService->context, ToServiceText(GetWorkDir()).c_str());
}

int AddWordToBook(const wxString& path) {
  if (!HaveSorrel()) return SORREL_ERR_ARGUMENT;
  std::string narrow = ToServiceText(path);
  if (theWordInstalled) return theSorrelService->AddWordFile(theSorrelService->context, narrow.c_str());
  return theSorrelService->AddDocxFile(theSorrelService->context, narrow.c_str());
}

int FinishWordBook(const wxArrayInt& rows, const wxString&, const wxString& out, const wxString&) {
  if (!HaveSorrel()) return SORREL_ERR_ARGUMENT;
  // The rows go as the progress callback's user: it names the row of each
  // file the service reports on.
  int rc = theSorrelService->Convert(theSorrelService->context, ToServiceText(out).c_str(),
                                     const_cast<wxArrayInt*>(&rows), OnBookProgress);
  // The files whose export failed were left out of the book: their rows fail alone.
  const SorrelContext* context = theSorrelService->context;
  for (int k = 0; rc == 0 && k < context->failedCount; ++k) {
    int index = context->failed[2 * k];
    if (index >= 1 && static_cast<size_t>(index) <= rows.size())
      BookRowFailed(rows[static_cast<size_t>(index) - 1], context->failed[2 * k + 1]);
  }
  return rc;
}

void ReleaseWordBook() {
  if (HaveSorrel()) theSorrelService->Reset(theSorrelService->context);
}

void RunMobiToEpub(const wxArrayInt& rows) { ConvertRows(wxArrayInt(rows), ConvertMobiFile); }

void RunTxtToEpub(const wxArrayInt& rows) { ConvertRows(wxArrayInt(rows), ConvertTxtFile); }

namespace {

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whether anything in the folder tree (the folder itself included) was
// made, changed, added or removed after `since`: an entry's change time
// moves with every such act, and the earlier output's commit put its page in
// place after its folder. What cannot be read counts as changed.
bool ChangedSince(const std::string& path, const struct timespec& since, int depth) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || Later(st.st_ctim, since)) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  if (depth > 64) return true;
  DIR* dir = opendir(path.c_str());
  if (!dir) return true;
  bool changed = false;
  while (!changed) {
    const dirent* entry = readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") changed = ChangedSince(path + "/" + name, since, depth + 1);
  }
  closedir(dir);
  return changed;
}

}  // namespace

std::vector<wxString> ChmFolderToAsk(const wxString& out) {
  // The folder the service fills is the page's path without ".html"; when
  // it is not that page's earlier output, the page's question does not
  // cover it. Anything but a folder there the service refuses to replace.
  wxString folder = out.BeforeLast('.');
  const std::string narrowFolder = ToServiceText(folder);
  struct stat st;
  if (folder.empty() || lstat(narrowFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  const std::string page = ToServiceText(out);
  if (!FoxgloveIsOwnFolder(page.c_str())) return {folder};
  // The earlier output, but a file the user put into it since (or changed
  // there) would go with it: the question names the folder.
  struct stat pageStat;
  if (lstat(page.c_str(), &pageStat) != 0 || ChangedSince(narrowFolder, pageStat.st_ctim, 0)) return {folder};
  return {};
}

void RunChmToHtml(const wxArrayInt& rows) { ConvertRows(wxArrayInt(rows), ConvertChmFile, ChmFolderToAsk); }

namespace {

// One book of all rows when merging, else one book per row.
void RunBooks(const wxArrayInt& rows, const BookFinish& finish, const BookBegin& begin, const BookAdd& add,
              const BookRelease& release, bool markRows) {
  wxArrayInt copy(rows);
  if (theMergeOutput)
    ConvertRowsToBook(copy, finish, begin, add, release, markRows);
  else
    ConvertRowsEach(copy, finish, begin, add, release, markRows);
}

}  // namespace

void RunHtmlToEpub(const wxArrayInt& rows) {
  RunBooks(rows, FinishHtmlBook, BeginHtmlBook, AddHtmlToBook, ReleaseHtmlBook, true);
}

namespace {

int WordRunStopping(void*) { return theAbortRequested || theConversionState == CONVERSION_STOPPING; }

}  // namespace

// The rows follow the service's own progress reports. One office process
// serves the run's Word files: Stop and a close end it under a file, and it
// ends with the run.
void RunWordToEpub(const wxArrayInt& rows) {
  word_to_html_stop_with(WordRunStopping, nullptr);
  RunBooks(rows, FinishWordBook, BeginWordBook, AddWordToBook, ReleaseWordBook, false);
  word_to_html_end();
  word_to_html_stop_with(nullptr, nullptr);
}

wxArrayString GetMobiToEpubRowInfo(const wxString& path) { return GetFileRowInfo(path); }
wxArrayString GetTxtToEpubRowInfo(const wxString& path) { return GetFileRowInfo(path); }
wxArrayString GetHtmlToEpubRowInfo(const wxString& path) { return GetFileRowInfo(path); }
wxArrayString GetWordToEpubRowInfo(const wxString& path) { return GetFileRowInfo(path); }
wxArrayString GetChmToHtmlRowInfo(const wxString& path) { return GetFileRowInfo(path); }
