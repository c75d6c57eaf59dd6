#include "jobs/pdf_steps.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "common/paths.h"
#include "common/staged_output.h"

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
// place.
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

// The entries of the staging folder, each page before it the folder of its
// files ("X_files" before "X.html"), in *names; an old files folder that the
// new page has not goes with it, in *remove.
void HtmlEntries(const common::StagedOutput& staged, std::vector<std::string>* names,
                 std::vector<std::string>* remove) {
  int fd = dup(staged.stagingFd());
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  std::vector<std::string> entries;
  while (dirent* entry = readdir(dir)) entries.push_back(entry->d_name);
  closedir(dir);
  const std::string page = ".html";
  for (const std::string& name : entries) {
    if (name.size() <= page.size() || name.compare(name.size() - page.size(), page.size(), page) != 0) continue;
    std::string files = name.substr(0, name.size() - page.size()) + "_files";
    bool staged_files = false;
    for (const std::string& other : entries) staged_files = staged_files || other == files;
    (staged_files ? names : remove)->push_back(files);
    names->push_back(name);
  }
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
  // The pages go into a new folder, which replaces an old one whole.
  return WriteStaged(out, [&](const common::StagedOutput& staged, std::vector<std::string>*, std::vector<std::string>*) {
    std::string name = common::NameOf(ToServiceText(out));
    if (mkdirat(staged.stagingFd(), name.c_str(), 0777) != 0) return PDF_ERR_WRITE;
    return thePdfService->RenderPages(ToServiceText(path).c_str(), ToServiceText(range).c_str(), format,
                                      staged.PathInThisProcess(name).c_str(), nullptr, OnPdfToImageProgress);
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
    if (rc == 0) {
      names->clear();
      HtmlEntries(staged, names, remove);
    }
    return rc != 0 ? rc : names->empty() ? PDF_ERR_WRITE : 0;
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

// Nothing is written for these two kinds.
int ConvertPdfToXlsFile(const wxString&, const wxString&, const wxString&, const wxString&) { return 0; }
int ConvertPdfToPptFile(const wxString&, const wxString&, const wxString&, const wxString&) { return 0; }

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
