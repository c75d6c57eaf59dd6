#include "jobs/pdf_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "common/page_range.h"
#include "common/paths.h"
#include "common/percent.h"
#include "common/staged_output.h"
#include "common/staged_place.h"

#include "core/app_util.h"
#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "jobs/add_files.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/kind_hooks.h"
#include "jobs/process_values.h"
#include "pdf_service.h"
#include "yarrow_service.h"

namespace {

// The engine's image formats, in the order of their numbers.
const char* const kImageTypes[] = {"PNG", "TIF", "JPG", "BMP", "GIF"};

int MissingPdf() { return FailMissingService("pdfservice", PDF_ERR_ARGUMENT); }

PdfInfo ReadInfo(PdfService* pdf, const std::string& path, int* rc = nullptr) {
  PdfInfo info = {0, 0, 0, 0};
  int result = pdf->GetInfo(path.c_str(), &info);
  if (rc) *rc = result;
  return info;
}

void ShowListNotice(const wxString& text) {
  HostMessage message;
  message.text = text;
  message.caption = GetMessageCaption();
  message.style = wxOK | wxICON_INFORMATION;
  message.parent = MessageParent::FileList;
  GetConversionHost().ShowMessage(message);
}

// The row texts of a PDF, with what the engine read of it in *read; empty
// (after the notice) when the file is refused.
wxArrayString ProbePdf(const wxString& path, PdfInfo* read) {
  if (RefuseNonRegularFile(path)) return wxArrayString();
  int64_t length = FileUtil::GetFileLength(path);
  wxString size = FormatFileSize(length > 0 ? static_cast<uint64_t>(length) : 0);
  if (!thePdfService) {
    MissingPdf();
    return wxArrayString();
  }
  int rc = 0;
  PdfInfo info = ReadInfo(thePdfService, ToServiceText(path), &rc);
  *read = info;
  if (rc != 0) {
    ShowListNotice("File can't be recognized!");
    return wxArrayString();
  }
  if (info.restricted || info.encrypted) {
    ShowListNotice("Fail to open file\n" + path +
                   " \n It may be encrypted or destroyed, or the document restrictions are not allowed.");
    return wxArrayString();
  }
  wxArrayString texts;
  texts.Add(path);
  texts.Add(path.AfterLast('/'));
  texts.Add(size);
  texts.Add(wxString::Format("%d", info.pageCount));
  texts.Add(AppUtil::CutBeforeLastSlash(path));
  return texts;
}

// Adds the file whatever it is; a scanned one gets the offer of the version
// that reads scanned pages. The file is opened once for both.
wxArrayString GetRowInfoWithScannedNotice(const wxString& path) {
  PdfInfo read = {0, 0, 0, 0};
  wxArrayString info = ProbePdf(path, &read);
  if (info.empty() || !read.scanned) return info;
  HostMessage message;
  message.text = "\"" + path.AfterLast('/') + "\"" + " is a scanned PDF, the output file is not editable.\n\n" +
                 "To extract texts and images from scanned PDF, please try the Pro version. Click Yes to open "
                 "the download page of Pro version.\n\n";
  message.caption = GetProductTitle();
  message.style = wxYES_NO | wxCENTRE;
  ConversionHost& host = GetConversionHost();
  if (host.ShowMessage(message) == wxYES) host.OpenProDownloadPage();
  return info;
}

// Writes a step's output beside `out` through `write`, which makes the
// output's entries in the staging folder it is handed. They replace what
// stands at their names only when `write` returned 0; a failure, a stop or
// a kill leaves the old output as it was. The output is the entry of out's
// name, or the entries `write` puts in *names, in the order they are put in
// place; *remove names what the commit takes away.
using StagedWrite = std::function<int(const common::StagedOutput& staged, std::vector<std::string>* names,
                                      std::vector<std::string>* remove)>;

int WriteStaged(const wxString& out, const StagedWrite& write) {
  std::string narrow = ToServiceText(out);
  if (narrow.empty()) return PDF_ERR_ARGUMENT;
  common::StagedOutput staged;
  if (!staged.Begin(common::FolderOrCurrent(narrow))) return PDF_ERR_WRITE;
  std::vector<std::string> names = {common::NameOf(narrow)}, remove;
  int rc = write(staged, &names, &remove);
  if (rc != 0) return rc;
  return staged.Commit(names, remove) ? 0 : PDF_ERR_WRITE;
}

bool IsRealFolder(int folderFd, const std::string& name) {
  struct stat st;
  return fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(int folderFd, const std::string& name) {
  struct stat st;
  return fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The number written as the engine writes a page's or an image's number:
// decimal digits without a leading zero; -1 for anything else.
long long NumberOf(const std::string& text) {
  if (text.empty() || text.size() > 10 || text[0] == '0') return -1;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// ---- PDF to images: the pages "N.ext" of the range's pages.

// The engine's extension of each image format.
const char* const kImageExtensions[] = {"png", "tif", "jpg", "bmp", "gif"};

// The document's page count; -1 when it cannot be read.
int PageCount(const std::string& path) {
  int rc = 0;
  PdfInfo info = ReadInfo(thePdfService, path, &rc);
  return rc == 0 ? info.pageCount : -1;
}

// The pages the engine wrote into the folder open as fd for the range of a
// document of pageCount pages, as names; false when one of them is not
// there as a file (it went while they were written).
bool RenderedPages(int fd, int pageCount, const std::string& range, const std::string& ext,
                   std::vector<std::string>* names) {
  PageSpans pages;
  if (pageCount < 0 || !common::SelectPages(range, pageCount, common::RangeRule::kEngine, &pages)) return false;
  for (const PageSpans::Span& span : pages.spans()) {
    for (long long page = span.first; page <= span.last; ++page) {
      std::string name = std::to_string(page) + "." + ext;
      if (!IsRegularFile(fd, name)) return false;
      names->push_back(name);
    }
  }
  return true;
}

// The pages of an earlier run of a longer document in the folder open as
// fd: files named as the engine names pages of this type, numbered past the
// document's last page.
std::vector<std::string> PagesPastTheEnd(int fd, int pageCount, const std::string& ext) {
  std::vector<std::string> stale;
  for (const std::string& name : common::EntriesAt(fd)) {
    if (!EndsWith(name, "." + ext)) continue;
    long long page = NumberOf(name.substr(0, name.size() - ext.size() - 1));
    if (page > pageCount && IsRegularFile(fd, name)) stale.push_back(name);
  }
  return stale;
}

// ---- PDF to HTML: a page "X.html" and the folder of its images "X_files".

// Whether an image name is one the engine gives: "page-N-M.ext".
bool IsEngineImageName(const std::string& name) {
  if (name.compare(0, 5, "page-") != 0) return false;
  size_t dash = name.find('-', 5), dot = name.find('.', 5);
  if (dash == std::string::npos || dot == std::string::npos || dash > dot) return false;
  if (NumberOf(name.substr(5, dash - 5)) < 1 || NumberOf(name.substr(dash + 1, dot - dash - 1)) < 1) return false;
  std::string ext = name.substr(dot + 1);
  return !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// Whether the folder `files` of the folder open as fd is the earlier output
// of the page `page` beside it: the page refers to its images in it, and it
// holds only images as the engine names them. A folder of that name that a
// browser saved, or that holds anything else of the user's, is not.
bool IsPagesOwnFolder(int fd, const std::string& page, const std::string& files) {
  if (!IsRealFolder(fd, files) || !IsRegularFile(fd, page)) return false;
  int pageFd = openat(fd, page.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (pageFd < 0) return false;
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(pageFd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(pageFd);
  if (got < 0 || text.find("<img src=\"" + common::PercentEncode(files, "-._~") + "/") == std::string::npos)
    return false;
  int filesFd = openat(fd, files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (filesFd < 0) return false;
  std::vector<std::string> entries = common::EntriesAt(filesFd);
  bool ours = std::all_of(entries.begin(), entries.end(),
                          [&](const std::string& name) { return IsEngineImageName(name) && IsRegularFile(filesFd, name); });
  close(filesFd);
  return ours;
}

// The staged images folder `files` goes into the user's folder of that name
// as it is: each image takes its place whole, and what else is there stays.
bool PutImagesInto(const common::StagedOutput& staged, const std::string& outFolder, const std::string& files) {
  int from = openat(staged.stagingFd(), files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return false;
  const std::string folder = outFolder + "/" + files;
  common::StagedOutput into;
  std::vector<std::string> images = common::EntriesAt(from);
  bool ok = into.Begin(folder);
  for (size_t i = 0; ok && i < images.size(); ++i)
    ok = renameat(from, images[i].c_str(), into.stagingFd(), images[i].c_str()) == 0;
  close(from);
  return ok && into.Commit(images);
}

// The entries of the staging folder, each page before it the folder of its
// files ("X_files" before "X.html"), in *names. A files folder goes in
// whole where nothing but the old page's own folder (or a link) stands at
// its name; into the user's folder of that name its images go one by one.
// The old page's own files folder, when the new page has none, goes with the
// old page, in *remove; anything else of that name stays.
bool HtmlEntries(const common::StagedOutput& staged, const std::string& outFolder, std::vector<std::string>* names,
                 std::vector<std::string>* remove) {
  const std::vector<std::string> entries = common::EntriesAt(staged.stagingFd());
  const std::string page = ".html";
  for (const std::string& name : entries) {
    if (name.size() <= page.size() || !EndsWith(name, page)) continue;
    std::string files = name.substr(0, name.size() - page.size()) + "_files";
    bool staged_files = std::find(entries.begin(), entries.end(), files) != entries.end();
    bool ours = IsPagesOwnFolder(staged.folderFd(), name, files);
    if (staged_files && !ours && IsRealFolder(staged.folderFd(), files)) {
      if (!PutImagesInto(staged, outFolder, files)) return false;
    } else if (staged_files) {
      names->push_back(files);
    } else if (ours) {
      remove->push_back(files);
    }
    names->push_back(name);
  }
  return true;
}

}  // namespace

wxArrayString GetPdfRowInfo(const wxString& path) {
  PdfInfo read = {0, 0, 0, 0};
  return ProbePdf(path, &read);
}

int OnPdfToTextProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToImageProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToHtmlProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToWordProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToEpubProgress(void*, int current, int total, int) {
  // 2 x total + 1 passes an int for the page counts a file may claim; the
  // percentage is then handed over as a share of 100.
  long long divisor = 2LL * total + 1;
  if (divisor > INT_MAX) return ReportProgress(static_cast<int>(current * 100LL / divisor), 100);
  return ReportProgress(current, static_cast<int>(std::max<long long>(divisor, 0)));
}

int ConvertPdfToTextFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  std::string narrow = ToServiceText(path);
  // A scanned PDF has no text to give: the row fails with the flag's value.
  PdfInfo info = ReadInfo(thePdfService, narrow);
  if (info.scanned) return info.scanned;
  return WriteStaged(out, [&](const common::StagedOutput& staged, std::vector<std::string>*, std::vector<std::string>*) {
    return thePdfService->ConvertToText(narrow.c_str(), ToServiceText(range).c_str(),
                                        staged.PathInThisProcess(common::NameOf(ToServiceText(out))).c_str(), nullptr,
                                        OnPdfToTextProgress);
  });
}

int ConvertPdfToImageFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type) {
  if (!thePdfService) return MissingPdf();
  int format = -1;
  for (int i = 0; i < 5; ++i)
    if (type == kImageTypes[i]) format = i;
  // An unknown type writes nothing; that is no finished row.
  if (format < 0) return PDF_ERR_ARGUMENT;
  const std::string source = ToServiceText(path), pages = ToServiceText(range), folder = ToServiceText(out);
  const std::string ext = kImageExtensions[format];
  if (folder.empty()) return PDF_ERR_ARGUMENT;
  auto render = [&](const std::string& into) {
    return thePdfService->RenderPages(source.c_str(), pages.c_str(), format, into.c_str(), nullptr,
                                      OnPdfToImageProgress);
  };
  // An existing folder is used as it is: each page is staged in it and takes
  // its place whole, and what else is there stays, but for the pages of this
  // type past the document's end that an earlier run left.
  struct stat st;
  if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    common::StagedOutput staged;
    if (!staged.Begin(folder)) return PDF_ERR_WRITE;
    std::string into = staged.PathInThisProcess("");
    into.pop_back();
    if (int rc = render(into)) return rc;
    std::vector<std::string> names;
    const int count = PageCount(source);
    if (!RenderedPages(staged.stagingFd(), count, pages, ext, &names)) return PDF_ERR_WRITE;
    return staged.Commit(names, PagesPastTheEnd(staged.folderFd(), count, ext)) ? 0 : PDF_ERR_WRITE;
  }
  // Else the pages go into a new folder, which takes the name whole.
  return WriteStaged(out, [&](const common::StagedOutput& staged, std::vector<std::string>*, std::vector<std::string>*) {
    std::string name = common::NameOf(folder);
    if (mkdirat(staged.stagingFd(), name.c_str(), 0777) != 0) return PDF_ERR_WRITE;
    if (int rc = render(staged.PathInThisProcess(name))) return rc;
    int fd = openat(staged.stagingFd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::vector<std::string> names;
    bool whole = fd >= 0 && RenderedPages(fd, PageCount(source), pages, ext, &names);
    if (fd >= 0) close(fd);
    return whole ? 0 : PDF_ERR_WRITE;
  });
}

int ConvertPdfToHtmlFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  // The engine names the page and its files folder inside the folder it is
  // handed: the staging folder, whose entries then take their places.
  return WriteStaged(out, [&](const common::StagedOutput& staged, std::vector<std::string>* names,
                              std::vector<std::string>* remove) {
    std::string folder = staged.PathInThisProcess("");
    folder.pop_back();
    int rc = thePdfService->ConvertToHtml(ToServiceText(path).c_str(), ToServiceText(range).c_str(),
                                          folder.c_str(), nullptr, OnPdfToHtmlProgress);
    if (rc != 0) return rc;
    names->clear();
    if (!HtmlEntries(staged, common::FolderOrCurrent(ToServiceText(out)), names, remove)) return PDF_ERR_WRITE;
    return names->empty() ? PDF_ERR_WRITE : 0;
  });
}

int ConvertPdfToWordFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  return WriteStaged(out, [&](const common::StagedOutput& staged, std::vector<std::string>*, std::vector<std::string>*) {
    return thePdfService->ConvertToWord(ToServiceText(path).c_str(), ToServiceText(range).c_str(),
                                        staged.PathInThisProcess(common::NameOf(ToServiceText(out))).c_str(),
                                        ToServiceText(GetWorkDir()).c_str(), nullptr, OnPdfToWordProgress);
  });
}

int ConvertPdfToEpubFile(const wxString& path, const wxString& out, const wxString& range, const wxString& mode) {
  if (!theYarrowService) return FailMissingService("yarrowservice", YARROW_ERR_ARGUMENT);
  theYarrowService->SetWorkDir(theYarrowService, ToServiceText(GetWorkDir()).c_str());
  std::string narrow = ToServiceText(path);
  PdfService* pdf = thePdfService ? thePdfService : theYarrowService->pdf;
  bool scanned = pdf && ReadInfo(pdf, narrow).scanned;
  YarrowConvert convert =
      scanned || mode != "Text Mode" ? theYarrowService->ConvertImages : theYarrowService->ConvertText;
  return convert(theYarrowService, ToServiceText(range).c_str(), ToServiceText(out).c_str(), narrow.c_str(), nullptr,
                 OnPdfToEpubProgress);
}

int ConvertPdfToEpubAllPages(const wxArrayInt&, const wxString& path, const wxString& out, const wxString& type) {
  return ConvertPdfToEpubFile(path, out, "-1", type);
}

// Nothing is written for these two kinds: the row fails with a code of its
// own instead of reading done (or "Converting..." for ever).
int ConvertPdfToXlsFile(const wxString&, const wxString&, const wxString&, const wxString&) {
  return PDF_STEP_WRITES_NOTHING;
}
int ConvertPdfToPptFile(const wxString&, const wxString&, const wxString&, const wxString&) {
  return PDF_STEP_WRITES_NOTHING;
}

void RunPdfToText(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToTextFile); }
void RunPdfToImage(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToImageFile); }
void RunPdfToHtml(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToHtmlFile); }
void RunPdfToWord(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToWordFile); }
void RunPdfToEpub(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToEpubFile); }
void RunPdfToXls(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToXlsFile); }
void RunPdfToPpt(const wxArrayInt& rows) { ConvertPdfRows(wxArrayInt(rows), ConvertPdfToPptFile); }
void RunPdfToEpubAllPages(const wxArrayInt& rows) { ConvertRows(wxArrayInt(rows), ConvertPdfToEpubAllPages); }

wxArrayString GetPdfToTextRowInfo(const wxString& path) { return GetRowInfoWithScannedNotice(path); }
wxArrayString GetPdfToHtmlRowInfo(const wxString& path) { return GetRowInfoWithScannedNotice(path); }
wxArrayString GetPdfToWordRowInfo(const wxString& path) { return GetRowInfoWithScannedNotice(path); }
wxArrayString GetPdfToEpubRowInfo(const wxString& path) { return GetRowInfoWithScannedNotice(path); }
wxArrayString GetPdfToImageRowInfo(const wxString& path) { return GetPdfRowInfo(path); }
wxArrayString GetPdfToXlsRowInfo(const wxString& path) { return GetPdfRowInfo(path); }
wxArrayString GetPdfToPptRowInfo(const wxString& path) { return GetPdfRowInfo(path); }
