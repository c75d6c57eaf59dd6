/*
 * Checks the application helpers for file sizes, program and install folders, identity texts,
 * version comparison, per-user folders and file-name bytes that are not UTF-8. It also checks file
 * listing and how files that are not regular are treated. The folder cases run under the TempHome
 * fixture, so all created files and folders land in a temporary home.
 */
#include "core/app_util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "temp_home.h"

namespace {

TEST(FormatFileSize, Steps) {
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.0B"},          {1023, "1023.0B"},        {1024, "1.0KB"},
      {1536, "1.5KB"},      {1048576, "1.0MB"},       {1073741824, "1.0GB"},
      {5ull << 40, "5120.0GB"},
  };
  // The cases show 1024 as the step between units, one decimal, and GB as the largest unit, so 5
  // << 40 bytes reads 5120.0GB.
  for (const Case& c : cases) EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
}

TEST(FormatFileSize, IgnoresDecimalCommaLocale) {
  // The current name is copied into a std::string because a later setlocale call may overwrite the
  // buffer the returned pointer refers to. The copy is restored at the end so later cases run in
  // the old locale.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // A decimal-comma locale is tried, first German and then French. Neither may be installed on the
  // machine.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  EXPECT_EQ(FormatFileSize(1536), "1.5KB");
  EXPECT_EQ(FormatFixed(40, 2), "40.00");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ProgramDir, CutBeforeLastSlash) {
  EXPECT_EQ(AppUtil::CutBeforeLastSlash("/opt/osprey/bin/converter"), "/opt/osprey/bin");
  // A name without any "/" has no folder part and gives the empty text.
  EXPECT_EQ(AppUtil::CutBeforeLastSlash("converter"), "");
  EXPECT_EQ(AppUtil::CutBeforeLastSlash(""), "");
}

TEST(ProgramDir, ComesFromTheRealExecutablePath) {
  // A test binary is not started through a path with "/" by ctest alone;
  // the folder must still be absolute.
  wxString dir = AppUtil::GetProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(dir.StartsWith("/"));
  // The install folder is the program folder's parent, and the template folder and option file are
  // built from it.
  EXPECT_EQ(AppUtil::GetInstallDir(), AppUtil::CutBeforeLastSlash(dir));
  EXPECT_EQ(GetTemplateDir(), AppUtil::GetInstallDir() + "/Template/");
  EXPECT_EQ(GetOptionFilePath(), AppUtil::GetInstallDir() + "/option.cfg");
}

TEST(Identity, TitlesAgree) {
  // The title is the company name, a space, then the product name. The caption and window title
  // are the same text.
  EXPECT_EQ(GetProductTitle(), "Tandrel Osprey");
  EXPECT_EQ(GetMessageCaption(), GetProductTitle());
  EXPECT_EQ(GetWindowTitle(), GetProductTitle());
  EXPECT_EQ(GetProductKey(), "OSPREY_KVOR");
  EXPECT_EQ(ProductNameFromLiteral("Osprey+PDF+Pro"), "Osprey PDF Pro");
}

TEST(Identity, CompareVersion) {
  EXPECT_EQ(CompareVersion("2.1.6", "2.1.6"), 0);
  EXPECT_LT(CompareVersion("2.1.10", "2.1.6"), 0);
  EXPECT_GT(CompareVersion("2.1.7", "2.1.6"), 0);
  // Only the first 9 bytes are compared, so a tenth character makes no difference.
  EXPECT_EQ(CompareVersion("1234567890", "123456789"), 0);
  // The empty text sorts before any version.
  EXPECT_LT(CompareVersion("", "2.1.6"), 0);
}

using Folders = TempHome;

TEST_F(Folders, WorkAndOutputFoldersUnderDocuments) {
  // In the empty temporary home, the documents folder is the home itself.
  EXPECT_EQ(GetDocumentsDir(), home());
  EXPECT_EQ(GetDefaultOutputDir(), home() + "/Tandrel/Osprey");
  EXPECT_EQ(GetWorkDir(), home() + "/Tandrel files/Osprey");
  // Reading the output and work folders also creates them.
  EXPECT_TRUE(wxDirExists(home() + "/Tandrel/Osprey"));
  EXPECT_TRUE(wxDirExists(home() + "/Tandrel files/Osprey"));
  // The settings file is named after the product key and lies in the work folder.
  EXPECT_EQ(GetConfigFilePath(), home() + "/Tandrel files/Osprey/OSPREY_KVOR.cfg");
}

// A name that is not UTF-8 keeps its bytes, so the file can be refused by name.
TEST(FileNameBytes, KeptAndShownByteForByte) {
  // Each case gives raw bytes, whether they hold bytes that are not UTF-8, and the expected shown
  // form. Valid multibyte text passes unchanged. Each byte of a stray byte, of a sequence cut
  // short or of an overlong form is shown as its own \xNN.
  const struct {
    std::string bytes;
    bool nonUtf8;
    const char* shown;  // UTF-8
  } cases[] = {
      {"/in/plain.pdf", false, "/in/plain.pdf"},
      {"/in/J\xC3\xBCrgen \xE6\x97\xA5.pdf", false, "/in/J\xC3\xBCrgen \xE6\x97\xA5.pdf"},
      {"/in/caf\xE9.pdf", true, "/in/caf\\xE9.pdf"},
      {"/in/\xFF\xFE\xC3\xBC.pdf", true, "/in/\\xFF\\xFE\xC3\xBC.pdf"},
      {"/in/cut\xE6\x97.pdf", true, "/in/cut\\xE6\\x97.pdf"},
      {"/in/overlong\xC0\xAF.pdf", true, "/in/overlong\\xC0\\xAF.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const wxString name = FromFileNameBytes(c.bytes);
    EXPECT_EQ(HoldsNonUtf8Bytes(name), c.nonUtf8);
    EXPECT_EQ(ToServiceText(ShownFileName(name)), c.shown);
    if (!c.nonUtf8) {
      // A name that is all UTF-8 must equal the toolkit's plain decoding, so the kept-byte path
      // adds nothing to it.
      EXPECT_EQ(name, wxString::FromUTF8(c.bytes.c_str()));
    }
  }
}

TEST_F(Folders, FindFilesKeepsANameThatIsNotUtf8) {
  const std::string folder = ToServiceText(home());
  // The file is created through the narrow path, so its name holds the raw byte itself.
  std::ofstream(folder + "/caf\xE9.pdf") << "x";
  wxArrayString pdfs;
  FileUtil::FindFiles(home(), pdfs, "*.pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_TRUE(HoldsNonUtf8Bytes(pdfs[0]));
  EXPECT_EQ(ToServiceText(ShownFileName(pdfs[0])), folder + "/caf\\xE9.pdf");
}

// Per the expectations, "*.pdf" matches "b.PDF" in any case and also the bare name "pdf". It does
// not match "c.pdf.bak", the hidden ".hidden.pdf" or the folder "sub.pdf".
TEST_F(Folders, FindFilesByLowerCasedExtension) {
  for (const char* name : {"a.pdf", "b.PDF", "c.pdf.bak", "pdf", "d.html", ".hidden.pdf"})
    std::ofstream(ToServiceText(home() + "/" + name)) << "x";
  wxMkdir(home() + "/sub.pdf");
  wxArrayString pdfs, htms;
  FileUtil::FindFiles(home(), pdfs, "*.pdf");
  pdfs.Sort();
  ASSERT_EQ(pdfs.size(), 3u);
  EXPECT_EQ(pdfs[0], home() + "/a.pdf");
  EXPECT_EQ(pdfs[1], home() + "/b.PDF");
  EXPECT_EQ(pdfs[2], home() + "/pdf");
  FileUtil::FindFiles(home(), htms, "*.htm");
  // "*.htm" does not match "d.html", so the whole extension must be equal.
  EXPECT_TRUE(htms.empty());
  wxArrayString none;
  // A folder that does not exist gives an empty list, with no error.
  FileUtil::FindFiles(home() + "/missing", none, "*.pdf");
  EXPECT_TRUE(none.empty());
}

TEST_F(Folders, FileLengthAndExistence) {
  wxString file = home() + "/f.bin";
  std::ofstream(ToServiceText(file)) << "12345";
  EXPECT_EQ(FileUtil::GetFileLength(file), 5);
  // A missing file has the length -1.
  EXPECT_EQ(FileUtil::GetFileLength(home() + "/missing"), -1);
  EXPECT_TRUE(FileUtil::FileOrDirExists(file));
  EXPECT_TRUE(FileUtil::FileOrDirExists(home()));
  EXPECT_FALSE(FileUtil::FileOrDirExists(home() + "/missing"));
  int a = 3, b = 5;
  EXPECT_LT(FileUtil::CompareInts(&a, &b), 0);
}

// A FIFO's open would wait for a writer that never comes (the case's time
// limit ends a regression); none of these is opened or measured.
TEST_F(Folders, OnlyRegularFilesHaveALength) {
  // A FIFO, a socket, a symlink to the FIFO, a device and a folder must each report -1 and count
  // as not regular, without being opened.
  const std::string fifo = ToServiceText(home()) + "/x.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = ToServiceText(home()) + "/s.mobi";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // sun_path has a fixed size. The check keeps the copied path short enough to leave room for the
  // terminating NUL, which comes from zeroing the address.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const wxString link = home() + "/link.pdf";
  ASSERT_EQ(symlink(fifo.c_str(), ToServiceText(link).c_str()), 0);
  for (const wxString& special : {FromServiceText(fifo), FromServiceText(socketPath), link, wxString("/dev/null"),
                                  home()}) {
    EXPECT_EQ(FileUtil::GetFileLength(special), -1) << special;
    EXPECT_TRUE(FileUtil::IsNonRegularFile(special)) << special;
  }
  close(listener);
  const wxString file = home() + "/f.pdf";
  std::ofstream(ToServiceText(file)) << "123";
  EXPECT_FALSE(FileUtil::IsNonRegularFile(file));
  // A missing file is not counted as a file that is not regular.
  EXPECT_FALSE(FileUtil::IsNonRegularFile(home() + "/missing.pdf"));
  EXPECT_EQ(FileUtil::GetFileLength(file), 3);
}

TEST_F(Folders, NonAsciiPathsSurviveTheBoundary) {
  wxString dir = home() + wxString::FromUTF8("/Gärtner 日本");
  FileUtil::MakeDir(dir);
  EXPECT_TRUE(wxDirExists(dir));
  // A path with non-ASCII characters must survive the conversion to UTF-8 and back unchanged.
  EXPECT_EQ(FromServiceText(ToServiceText(dir)), dir);
}

}  // namespace
