/*
 * Checks the settings file holding the last convert and output folders. A missing, broken,
 * oversized file, or a FIFO in its place, is replaced by a fixed CRLF template. Elements are read
 * by position. A deleted output folder falls back to the default. A valid file is not rewritten on
 * load. Values are saved when the object is destroyed, keeping extra elements, permissions and a
 * symlink. A failed or oversized save leaves the old file whole and no leftover files.
 */
#include "core/domain_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "core/app_util.h"
#include "core/service_text.h"
#include "temp_home.h"
#include "test_folder.h"

namespace {

class DomainConfigTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // Every case works on the real settings path, which TempHome places inside the temporary home.
    path_ = GetConfigFilePath();
  }
  std::string Read() const {
    std::ifstream in(ToServiceText(path_), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& text) const {
    std::ofstream(ToServiceText(path_), std::ios::binary) << text;
  }
  wxString path_;
};

// The template is what a first start or a broken file leaves on disk, byte for byte, with CRLF
// line ends and both elements empty.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<setting>\r\n"
    "   <last-convert-dir></last-convert-dir>\r\n   <last-output-dir></last-output-dir>\r\n"
    "</setting>\r\n";

TEST_F(DomainConfigTest, FirstStartWritesTemplateThenSavesBothFolders) {
  {
    // Constructing with no file writes the template at once. The output folder then reads as the
    // default and the convert folder as empty.
    DomainConfig config(path_);
    EXPECT_EQ(Read(), kTemplate);
    EXPECT_EQ(config.GetLastConvertDir(), "");
    EXPECT_EQ(config.GetLastOutputDir(), GetDefaultOutputDir());
    config.SetLastConvertDir(home() + "/in");
  }
  // The save happens when config goes out of scope at the closing brace above. The output folder
  // is stored too, as the default it fell back to.
  std::string saved = Read();
  EXPECT_NE(saved.find("<last-convert-dir>" + ToServiceText(home()) + "/in</last-convert-dir>"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<last-output-dir>" + ToServiceText(GetDefaultOutputDir()) + "</last-output-dir>"),
            std::string::npos);
  EXPECT_TRUE(DomainConfig::IsValidConfigFile(path_));
  DomainConfig again(path_);
  EXPECT_EQ(again.GetLastConvertDir(), home() + "/in");
}

TEST_F(DomainConfigTest, BrokenFilesAreReplacedByTheTemplate) {
  // Per the cases, the empty text, a text that is not XML, a setting with the wrong child, and an
  // empty setting are each treated as broken.
  for (const char* broken : {"", "not xml at all", "<setting><only/></setting>", "<setting/>"}) {
    Write(broken);
    DomainConfig config(path_);
    EXPECT_EQ(Read(), kTemplate) << broken;
    EXPECT_EQ(config.GetLastConvertDir(), "");
    EXPECT_EQ(config.GetLastOutputDir(), GetDefaultOutputDir());
  }
}

TEST_F(DomainConfigTest, ElementsAreReadByPosition) {
  wxString a = home() + "/a", b = home() + "/b";
  wxMkdir(a);
  wxMkdir(b);
  // The first child is read as the convert folder and the second as the output folder, whatever
  // their names say.
  Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><setting><last-output-dir>" + ToServiceText(a) +
        "</last-output-dir><last-convert-dir>" + ToServiceText(b) + "</last-convert-dir></setting>");
  DomainConfig config(path_);
  EXPECT_EQ(config.GetLastConvertDir(), a);
  EXPECT_EQ(config.GetLastOutputDir(), b);
}

TEST_F(DomainConfigTest, DeletedOutputFolderFallsBackToDefault) {
  Write("<setting><last-convert-dir>/x</last-convert-dir><last-output-dir>" + ToServiceText(home()) +
        "/gone</last-output-dir></setting>");
  {
    DomainConfig config(path_);
    EXPECT_EQ(config.GetLastConvertDir(), "/x");
    // /gone does not exist, so the default output folder is used and saved in its place.
    EXPECT_EQ(config.GetLastOutputDir(), GetDefaultOutputDir());
  }
  EXPECT_NE(Read().find(ToServiceText(GetDefaultOutputDir()) + "</last-output-dir>"), std::string::npos);
}

TEST_F(DomainConfigTest, ValidFileIsNotRewrittenAndExtrasSurvive) {
  std::string original =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting>\n  <last-convert-dir>/in</last-convert-dir>\n"
      "  <last-output-dir>" + ToServiceText(home()) + "</last-output-dir>\n  <extra keep=\"1\">x</extra>\n"
      "</setting>\n";
  Write(original);
  {
    DomainConfig config(path_);
    // Loading a valid file leaves its bytes untouched, including the LF line ends and the extra
    // element.
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(config.GetLastOutputDir(), home());
  }
  std::string saved = Read();
  // rfind from position 0 tests that the saved text still starts with the XML declaration.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(saved.find("<extra keep=\"1\">x</extra>"), std::string::npos);
}

TEST_F(DomainConfigTest, NonAsciiFolderRoundTrips) {
  wxString folder = home() + wxString::FromUTF8("/Bücher 本");
  wxMkdir(folder);
  {
    DomainConfig config(path_);
    config.SetLastOutputDir(folder);
  }
  DomainConfig again(path_);
  EXPECT_EQ(again.GetLastOutputDir(), folder);
}

// Builds a valid settings text with the given convert and output folders.
std::string SettingsWith(const std::string& convertDir, const std::string& outputDir) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<setting>\n  <last-convert-dir>" + convertDir +
         "</last-convert-dir>\n  <last-output-dir>" + outputDir + "</last-output-dir>\n</setting>\n";
}

// The names in the settings' folder besides the settings file and Log.
std::vector<std::string> Leftovers(const wxString& settings) {
  // A save that goes through a temporary file must leave nothing behind besides the settings file
  // and the Log folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ToServiceText(settings.BeforeLast('/')))) {
    std::string name = entry.path().filename().string();
    if (name != ToServiceText(settings.AfterLast('/')) && name != "Log") names.push_back(name);
  }
  return names;
}

TEST_F(DomainConfigTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string original = SettingsWith("/in", ToServiceText(home()));
  Write(original);
  auto config = std::make_unique<DomainConfig>(path_);
  // A 2000-character folder makes the new text longer than the old file, so the size limit below
  // stops the save.
  config->SetLastConvertDir(home() + "/" + wxString('d', 2000));
  {
    // Writes past the old file's length fail, as on a full disk.
    FileSizeLimit full(original.size() + 16);
    // Destroying config saves while the write limit is in force, so the save must fail.
    config.reset();
  }
  // The old bytes must be intact and no partial temporary file may remain.
  EXPECT_EQ(Read(), original);
  EXPECT_TRUE(Leftovers(path_).empty());
}

TEST_F(DomainConfigTest, ASaveKeepsTheFilesPermissionsAndLink) {
  const std::string real = ToServiceText(home()) + "/real.cfg";
  WriteFile(real, SettingsWith("/in", ToServiceText(home())));
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  // The settings path is a symlink to real.cfg, which has mode 0640.
  ASSERT_EQ(symlink(real.c_str(), ToServiceText(path_).c_str()), 0);
  {
    DomainConfig config(path_);
    config.SetLastConvertDir("/elsewhere");
  }
  struct stat st;
  ASSERT_EQ(lstat(ToServiceText(path_).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  // The save keeps the link as a link, writes through to the target, and keeps its mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(ReadFile(real).find("<last-convert-dir>/elsewhere</last-convert-dir>"), std::string::npos);
  EXPECT_TRUE(Leftovers(path_).empty());
}

// The reader's time grows with the square of a text's length: a file larger
// than any the program writes is not parsed but replaced, as a corrupt one.
TEST_F(DomainConfigTest, AFileOverTheSizeLimitIsReplacedByTheTemplate) {
  // A text 200 bytes under the limit fills to within it and is still parsed in full.
  const std::string within = SettingsWith(std::string(DomainConfig::kFileSizeLimit - 200, 'a'), "");
  ASSERT_LE(within.size(), static_cast<size_t>(DomainConfig::kFileSizeLimit));
  Write(within);
  {
    DomainConfig config(path_);
    EXPECT_EQ(config.GetLastConvertDir().length(), static_cast<size_t>(DomainConfig::kFileSizeLimit - 200));
  }
  // One byte over the limit, and 1 MiB, are each replaced by the template unparsed.
  for (size_t size : {static_cast<size_t>(DomainConfig::kFileSizeLimit) + 1, size_t{1} << 20}) {
    Write(SettingsWith(std::string(size, 'a'), ""));
    DomainConfig config(path_);
    EXPECT_EQ(Read(), kTemplate) << size;
    EXPECT_EQ(config.GetLastConvertDir(), "") << size;
    EXPECT_EQ(config.GetLastOutputDir(), GetDefaultOutputDir());
  }
}

TEST_F(DomainConfigTest, NoFileOverTheSizeLimitIsWritten) {
  const std::string original = SettingsWith("/in", ToServiceText(home()));
  Write(original);
  {
    DomainConfig config(path_);
    // A folder as long as the whole limit would make the file too large, so nothing is written and
    // the original stays.
    config.SetLastConvertDir(wxString('x', DomainConfig::kFileSizeLimit));
  }
  EXPECT_EQ(Read(), original);
}

// A FIFO in its place is never opened (that would wait for a writer for
// ever; the case's time limit ends a regression): it is replaced.
TEST_F(DomainConfigTest, AFifoInPlaceOfTheFileIsReplacedByTheTemplate) {
  // After construction the path is a regular file holding the template, without any open of the
  // FIFO.
  ASSERT_EQ(mkfifo(ToServiceText(path_).c_str(), 0600), 0);
  {
    DomainConfig config(path_);
    EXPECT_TRUE(IsFile(ToServiceText(path_)));
    EXPECT_EQ(Read(), kTemplate);
  }
  EXPECT_TRUE(DomainConfig::IsValidConfigFile(path_));
}

}  // namespace
