#include "core/domain_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/app_util.h"
#include "core/service_text.h"
#include "temp_home.h"

namespace {

class DomainConfigTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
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

const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<setting>\r\n"
    "   <last-convert-dir></last-convert-dir>\r\n   <last-output-dir></last-output-dir>\r\n"
    "</setting>\r\n";

TEST_F(DomainConfigTest, FirstStartWritesTemplateThenSavesBothFolders) {
  {
    DomainConfig config(path_);
    EXPECT_EQ(Read(), kTemplate);
    EXPECT_EQ(config.GetLastConvertDir(), "");
    EXPECT_EQ(config.GetLastOutputDir(), GetDefaultOutputDir());
    config.SetLastConvertDir(home() + "/in");
  }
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
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(config.GetLastOutputDir(), home());
  }
  std::string saved = Read();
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

}  // namespace
