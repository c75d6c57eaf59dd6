/*
 * Checks the option file and the update check. Texts and margins are read by position, not by
 * element name. A missing or broken file loads nothing and refuses to save. Saving rewrites only
 * the existing margin attributes, in the C locale, and keeps everything else. A later load forgets
 * the earlier one. Margin values keep their whole-number part. The latest version is found in an
 * update description fetched over HTTP from a local test server.
 */
#include "core/domain_option.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/log.h>
#include <wx/mstream.h>

#include "core/http_fetch.h"
#include "core/service_text.h"
#include "temp_home.h"
#include "tiny_http_server.h"

namespace {

class DomainOptionTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // The option file lies in the temporary home, so the shipped file is copied there before each
    // read.
    path_ = home() + "/option.cfg";
  }
  void Write(const std::string& text) const { std::ofstream(ToServiceText(path_), std::ios::binary) << text; }
  std::string Read() const {
    std::ifstream in(ToServiceText(path_), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  wxString path_;
};

TEST_F(DomainOptionTest, ShippedFileGivesEveryTextAndMargin) {
  // CONVERTER_SOURCE_DIR comes from the build, so the shipped data file is read from the source
  // tree.
  std::ifstream shipped(CONVERTER_SOURCE_DIR "/data/option.cfg", std::ios::binary);
  std::stringstream text;
  text << shipped.rdbuf();
  Write(text.str());
  DomainOption option(path_);
  option.Load();
  EXPECT_EQ(option.helpUrl, "https://osprey.tandrel.example/help");
  EXPECT_EQ(option.supportUrl, "https://osprey.tandrel.example/support");
  EXPECT_EQ(option.updateUrl, "https://osprey.tandrel.example/update/osprey-update.xml");
  EXPECT_EQ(option.downloadUrl, "https://osprey.tandrel.example/download");
  EXPECT_EQ(option.proDownloadUrl, "https://osprey.tandrel.example/download-pro");
  EXPECT_FALSE(option.text2.empty());
  EXPECT_FALSE(option.text4.empty());
  EXPECT_EQ(option.GetTopMargin(), 40);
  EXPECT_EQ(option.GetBottomMargin(), 40);
  EXPECT_EQ(option.GetLeftMargin(), 40);
  EXPECT_EQ(option.GetRightMargin(), 40);
}

// The texts come from the second element's children in order: first help, third support, second
// and fourth text2 and text4. Margins come from the attributes of the first element in the next
// one.
TEST_F(DomainOptionTest, ReadByPositionNotByName) {
  Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><!-- c --><b><x>h</x><y>2</y>\n<z>s</z><w>4</w></b>"
        "<m><n q=\"12.75\" r=\"40.9\" s=\"abc\" t=\"\" u=\"99\"/></m></a>");
  DomainOption option(path_);
  option.Load();
  EXPECT_EQ(option.helpUrl, "h");
  EXPECT_EQ(option.supportUrl, "s");
  // Only four texts: no update, download or pro-download address.
  EXPECT_EQ(option.updateUrl, "");
  EXPECT_EQ(option.downloadUrl, "");
  EXPECT_EQ(option.proDownloadUrl, "");
  // Per the expectations, "12.75" gives 12, "40.9" gives 40, and "abc" and the empty text give 0.
  // The fifth attribute is not read.
  EXPECT_EQ(option.GetTopMargin(), 12);
  EXPECT_EQ(option.GetBottomMargin(), 40);
  EXPECT_EQ(option.GetLeftMargin(), 0);
  EXPECT_EQ(option.GetRightMargin(), 0);
}

// Covers no file, a text that is not XML, and unclosed elements. The first entry is nullptr, so
// nothing is written.
TEST_F(DomainOptionTest, MissingOrBrokenFileLeavesEverythingEmpty) {
  for (const char* content : {static_cast<const char*>(nullptr), "not xml at all", "<a><b>"}) {
    if (content) Write(content);
    DomainOption option(path_);
    option.Load();
    EXPECT_EQ(option.helpUrl, "");
    EXPECT_EQ(option.updateUrl, "");
    EXPECT_EQ(option.GetTopMargin(), 0);
    // Nothing loaded: saving must not replace the file with an empty document.
    option.SetMargins(1, 2, 3, 4);
    // Save returns false and leaves the file byte for byte, or still absent. The new margins stay
    // in memory only.
    EXPECT_FALSE(option.Save());
    EXPECT_EQ(option.GetRightMargin(), 4);
    if (content) EXPECT_EQ(Read(), content);
    else EXPECT_FALSE(wxFileExists(path_));
  }
}

TEST_F(DomainOptionTest, SaveWritesMarginsAndKeepsEverythingElse) {
  Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<option><!-- keep me --><urls><help>h</help><home>o</home>"
        "<support>s</support><buy>b</buy><update>u</update><download>d</download><pro>p</pro><extra>e</extra>"
        "</urls><pdf><margin top=\"12.75\" bottom=\"40.00\" left=\"1\" right=\"2\" more=\"keep\"/>"
        "<other k=\"v\">t\xc3\xa4xt</other></pdf><tail/></option>");
  {
    DomainOption option(path_);
    option.Load();
    EXPECT_EQ(option.GetTopMargin(), 12);
    // Each text maps to a field by its place. Here the fifth, "u", is the update text.
    option.SetMargins(option.GetTopMargin(), 20.5f, 3, 4.3f);
    EXPECT_TRUE(option.Save());
  }
  std::string saved = Read();
  for (const char* kept : {"<!-- keep me -->", "<help>h</help>", "<home>o</home>", "<buy>b</buy>",
                           "<update>u</update>", "<pro>p</pro>", "<extra>e</extra>", "more=\"keep\"",
                           "<other k=\"v\">t\xc3\xa4xt</other>", "<tail/>",
                           "top=\"12.00\" bottom=\"20.50\" left=\"3.00\" right=\"4.30\""})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  DomainOption again(path_);
  again.Load();
  // The update address comes back as the fifth text followed by "-update.xml". The bottom margin
  // 20.50 reads back as its whole part, 20.
  EXPECT_EQ(again.updateUrl, "u-update.xml");
  EXPECT_EQ(again.GetBottomMargin(), 20);
}

TEST_F(DomainOptionTest, MarginsAreWrittenInTheCLocale) {
  Write("<o><u><a>1</a></u><p><m t=\"1\" b=\"2\" l=\"3\" r=\"4\"/></p></o>");
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // The save runs inside a decimal-comma locale, and the file must still show "12.50".
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  DomainOption option(path_);
  option.Load();
  option.SetMargins(12.5f, 2, 3, 4);
  EXPECT_TRUE(option.Save());
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(Read().find("t=\"12.50\""), std::string::npos) << Read();
}

TEST_F(DomainOptionTest, NoMarginElementKeepsTheValuesInMemoryOnly) {
  const std::string text = "<o><u><a>1</a></u></o>";
  Write(text);
  DomainOption option(path_);
  option.Load();
  option.SetMargins(5, 6, 7, 8);
  EXPECT_EQ(option.GetLeftMargin(), 7);
  // Without a margin element, Save succeeds but writes no margin. A new load gives 0.
  EXPECT_TRUE(option.Save());
  DomainOption again(path_);
  again.Load();
  EXPECT_EQ(again.helpUrl, "1");
  EXPECT_EQ(again.GetLeftMargin(), 0);
  EXPECT_EQ(Read().find("margin"), std::string::npos);
}

TEST_F(DomainOptionTest, ALaterLoadForgetsTheEarlierFile) {
  Write("<o><u><a>h</a><b>2</b><c>s</c><d>4</d><e>u</e></u><p><m t=\"11\" b=\"12\" l=\"13\" r=\"14\"/></p></o>");
  DomainOption option(path_);
  option.Load();
  EXPECT_EQ(option.GetRightMargin(), 14);
  const struct {
    const char* text;  // nullptr: the file is gone
    const char* help;
    float top, right;
  } reloads[] = {
      {"<o><u><a>h2</a></u><p><m t=\"21\"/></p></o>", "h2", 21, 0},
      {"<o><u><a>h3</a></u></o>", "h3", 0, 0},
      {"not xml", "", 0, 0},
      {nullptr, "", 0, 0},
  };
  for (const auto& r : reloads) {
    SCOPED_TRACE(r.text ? r.text : "(no file)");
    if (r.text) Write(r.text);
    else wxRemoveFile(path_);
    option.Load();
    EXPECT_EQ(option.helpUrl, r.help);
    EXPECT_EQ(option.supportUrl, "");
    EXPECT_EQ(option.updateUrl, "");
    // Each reload starts from nothing. With only t present the right margin is 0, and with no
    // margin element every margin is 0.
    EXPECT_EQ(option.GetTopMargin(), r.top);
    EXPECT_EQ(option.GetRightMargin(), r.right);
    // The margins of the first file lived in a document that is gone.
    option.SetMargins(31, 32, 33, 34);
    EXPECT_EQ(option.GetRightMargin(), 34);
  }
  Write("<o><u><a>h</a></u><p><m t=\"1\" b=\"2\"/></p></o>");
  option.Load();
  option.SetMargins(41, 42, 43, 44);
  EXPECT_TRUE(option.Save());
  // Only the t and b attributes present in the file are written. No left or right attribute is
  // added.
  EXPECT_NE(Read().find("t=\"41.00\" b=\"42.00\"/>"), std::string::npos) << Read();
}

TEST(MarginValue, WholeNumberPart) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {{"40.00", 40}, {"40.9", 40}, {"12.75", 12}, {"7", 7}, {"abc", 0}, {"", 0}, {"-5", 0}, {" 3", 0}};
  // Only a text that starts with a digit gives a value, so "-5" and " 3" give 0. Fractions are
  // cut, not rounded.
  for (const auto& c : cases) EXPECT_EQ(ReadMarginValue(c.text), c.value) << c.text;
}

// Parses a text as UTF-8 with the toolkit's logging silenced, so a broken text gives an empty
// document without a message box.
wxXmlDocument Parse(const std::string& text) {
  wxMemoryInputStream in(text.data(), text.size());
  wxXmlDocument doc;
  wxLogNull quiet;
  doc.Load(in, "UTF-8");
  return doc;
}

TEST(LatestVersion, FoundInTheDescription) {
  const wxString title = "Tandrel Osprey";
  struct Case {
    const char* xml;
    const char* version;
  } cases[] = {
      {"<u><p name=\"Tandrel Osprey\" v=\"2.1.7\"/></u>", "2.1.7"},
      // The later element that names the product wins.
      {"<u><p n=\"Tandrel Osprey\" v=\"2.1.7\"/><q n=\"Other\" v=\"9\"/><p n=\"Tandrel Osprey\" v=\"2.2.0\"/></u>",
       "2.2.0"},
      // The title as the last attribute gives nothing for that element.
      {"<u><p v=\"2.1.7\" n=\"Tandrel Osprey\"/></u>", ""},
      {"<u><p n=\"Tandrel Osprey\" v=\"3.0\"/><p v=\"4.0\" n=\"Tandrel Osprey\"/></u>", "3.0"},
      {"<u><p n=\"tandrel osprey\" v=\"2.1.7\"/></u>", ""},
      {"<u><p n=\"Tandrel Osprey \" v=\"2.1.7\"/></u>", ""},
      // The walk of an element stops at its first match.
      {"<u><p n=\"Tandrel Osprey\" v=\"Tandrel Osprey\" w=\"5\"/></u>", "Tandrel Osprey"},
      {"<u/>", ""},
  };
  // Per the cases, matching is case- and space-exact, the last matching element wins, and an empty
  // document gives the empty text.
  for (const auto& c : cases) EXPECT_EQ(FindLatestVersion(Parse(c.xml), title), c.version) << c.xml;
  EXPECT_EQ(FindLatestVersion(wxXmlDocument(), title), "");
}

class UpdateFetch : public ::testing::Test {
 protected:
  // Runs before each case, ahead of any server being started.
  void SetUp() override { TinyHttpServer::BypassProxies(); }
};

TEST_F(UpdateFetch, ReportsTheLatestVersionOrTheEmptyText) {
  TinyHttpServer server;
  ASSERT_NE(server.port(), 0);
  server.Set("/osprey-update.xml",
             {200,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><updates>"
              "<product name=\"Tandrel Osprey\" version=\"2.1.7\"/><product name=\"Tandrel Falcon\" version=\"5\"/>"
              "<product name=\"Tandrel Osprey\" version=\"2.2.0\"/></updates>",
              ""});
  server.Set("/plain.xml", {200, "this is not xml <", ""});
  // The body is over 2 MiB, more than the 1 MiB body cap of the default fetch limits, so the fetch
  // fails and no version is read.
  server.Set("/huge.xml", {200, "<u><p n=\"Tandrel Osprey\" v=\"9\"/>" + std::string(2 << 20, ' ') + "</u>", ""});
  server.Set("/moved", {302, "", server.Url("/osprey-update.xml")});
  // The address redirects to itself, so the redirect limit ends the fetch with no version.
  server.Set("/loop", {302, "", server.Url("/loop")});
  server.Set("/error.xml", {500, "<u><p n=\"Tandrel Osprey\" v=\"9\"/></u>", ""});
  struct Case {
    std::string url;
    const char* version;
  } cases[] = {
      {server.Url("/osprey-update.xml"), "2.2.0"},
      {server.Url("/missing.xml"), ""},
      {server.Url("/plain.xml"), ""},
      {server.Url("/huge.xml"), ""},
      {server.Url("/moved"), "2.2.0"},
      {server.Url("/loop"), ""},
      {server.Url("/error.xml"), ""},
      {"http://127.0.0.1:" + std::to_string(TinyHttpServer::ClosedPort()) + "/osprey-update.xml", ""},
      // TLS against a plain server fails the handshake.
      {"https://127.0.0.1:" + std::to_string(server.port()) + "/osprey-update.xml", ""},
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/osprey-update.xml", ""},
  };
  // Every failure gives the empty text: a missing page, a body that is not XML, an error status, a
  // closed port, a failed handshake, or a scheme other than http and https.
  for (const Case& c : cases) EXPECT_EQ(FetchLatestVersion(FromServiceText(c.url)), c.version) << c.url;
}

TEST(UpdateUrl, Validity) {
  EXPECT_TRUE(IsValidUrl("https://osprey.tandrel.example/update/osprey-update.xml"));
  EXPECT_TRUE(IsValidUrl("http://127.0.0.1:8080/x"));
  EXPECT_FALSE(IsValidUrl(""));
  EXPECT_FALSE(IsValidUrl("-update.xml"));
  EXPECT_FALSE(IsValidUrl("osprey-update.xml"));
  // A scheme with no host is not a valid address.
  EXPECT_FALSE(IsValidUrl("http://"));
}

}  // namespace
