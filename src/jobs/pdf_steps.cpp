#include "jobs/pdf_steps.h"

#include <wx/msgdlg.h>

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
  if (RefuseSpecialFile(path)) return wxArrayString();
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

}  // namespace

wxArrayString GetPdfRowInfo(const wxString& path) {
  PdfInfo read = {0, 0, 0, 0};
  return ProbePdf(path, &read);
}

int OnPdfToTextProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToImageProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToHtmlProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToWordProgress(void*, int current, int total, int) { return ReportProgress(current, total); }
int OnPdfToEpubProgress(void*, int current, int total, int) { return ReportProgress(current, 2 * total + 1); }

int ConvertPdfToTextFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  std::string narrow = ToServiceText(path);
  // A scanned PDF has no text to give: the row fails with the flag's value.
  PdfInfo info = ReadInfo(thePdfService, narrow);
  if (info.scanned) return info.scanned;
  return thePdfService->ConvertToText(narrow.c_str(), ToServiceText(range).c_str(), ToServiceText(out).c_str(),
                                      nullptr, OnPdfToTextProgress);
}

int ConvertPdfToImageFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type) {
  if (!thePdfService) return MissingPdf();
  int format = -1;
  for (int i = 0; i < 5; ++i)
    if (type == kImageTypes[i]) format = i;
  // An unknown type writes nothing; that is no finished row.
  if (format < 0) return PDF_ERR_ARGUMENT;
  FileUtil::MakeDir(out);
  return thePdfService->RenderPages(ToServiceText(path).c_str(), ToServiceText(range).c_str(), format,
                                    ToServiceText(out).c_str(), nullptr, OnPdfToImageProgress);
}

int ConvertPdfToHtmlFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  return thePdfService->ConvertToHtml(ToServiceText(path).c_str(), ToServiceText(range).c_str(),
                                      ToServiceText(AppUtil::CutBeforeLastSlash(out)).c_str(), nullptr,
                                      OnPdfToHtmlProgress);
}

int ConvertPdfToWordFile(const wxString& path, const wxString& out, const wxString& range, const wxString&) {
  if (!thePdfService) return MissingPdf();
  return thePdfService->ConvertToWord(ToServiceText(path).c_str(), ToServiceText(range).c_str(),
                                      ToServiceText(out).c_str(), ToServiceText(GetWorkDir()).c_str(), nullptr,
                                      OnPdfToWordProgress);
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
