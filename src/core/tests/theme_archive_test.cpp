// The staged theme archive against the generator's table: the same entries in
// the same order, each of its size, shaped images cut cleanly; and a second
// run of the generator gives the same bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "platform.h"

namespace {

const std::string kGenerator = std::string(CONVERTER_BINARY_DIR) + "/tools/make_theme";
const std::string kArchive = std::string(CONVERTER_STAGE_DIR) + "/Themes/default.zip";

struct TableRow {
  std::string name;
  int width, height;
};

std::vector<TableRow> GeneratorTable() {
  std::vector<TableRow> rows;
  FILE* out = popen((kGenerator + " --table").c_str(), "r");
  if (!out) return rows;
  char name[256];
  int w, h;
  while (std::fscanf(out, "%255s %d %d", name, &w, &h) == 3) rows.push_back({name, w, h});
  pclose(out);
  return rows;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ThemeArchive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_ = new wxInitializer;
    wxInitAllImageHandlers();
  }
  static void TearDownTestSuite() {
    delete init_;
    init_ = nullptr;
  }
  static wxInitializer* init_;
};
wxInitializer* ThemeArchive::init_ = nullptr;

TEST_F(ThemeArchive, ListingEqualsTheGeneratorTable) {
  std::vector<TableRow> table = GeneratorTable();
  ASSERT_GT(table.size(), 80u);
  wxFFileInputStream file(kArchive);
  ASSERT_TRUE(file.IsOk());
  wxZipInputStream zip(file);
  size_t index = 0;
  std::map<std::string, int> seen;
  while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
    std::string name(entry->GetName(wxPATH_UNIX).utf8_str());
    ASSERT_LT(index, table.size()) << "extra entry " << name;
    EXPECT_EQ(table[index].name, name);
    EXPECT_EQ(1, ++seen[name]) << name;
    wxLogNull quiet;
    wxImage image(zip, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk()) << name;
    EXPECT_EQ(table[index].width, image.GetWidth()) << name;
    EXPECT_EQ(table[index].height, image.GetHeight()) << name;
    ASSERT_TRUE(image.HasAlpha()) << name;
    // Binary alpha, fully transparent corners, and no opaque pure black
    // (the mask colour), so alpha and colour-key shapes agree.
    const int w = image.GetWidth(), h = image.GetHeight();
    int partial = 0, black = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char a = image.GetAlpha(x, y);
        if (a != 0 && a != 255) ++partial;
        if (a == 255 && image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0) ++black;
        if (a == 0) {
          EXPECT_EQ(0, image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) << name;
        }
      }
    EXPECT_EQ(0, partial) << name;
    EXPECT_EQ(0, black) << name;
    bool shaped = false;
    for (int y = 0; y < h && !shaped; ++y)
      for (int x = 0; x < w && !shaped; ++x) shaped = image.GetAlpha(x, y) == 0;
    if (shaped) {
      EXPECT_EQ(0, image.GetAlpha(0, 0)) << name;
      EXPECT_EQ(0, image.GetAlpha(w - 1, 0)) << name;
    }
    ++index;
  }
  EXPECT_EQ(table.size(), index);
}

TEST_F(ThemeArchive, SizesFollowTheLayouts) {
  std::map<std::string, std::pair<int, int>> size;
  for (const TableRow& row : GeneratorTable()) size[row.name] = {row.width, row.height};
  EXPECT_EQ(std::make_pair(756, 561), size["image/screen1.png"]);
  EXPECT_EQ(size["image/start/start-normal.png"], size["image/start/stop-normal.png"]);
  EXPECT_EQ(std::make_pair(93, 90), size["image/start/start-normal.png"]);
  // Four toolbar buttons fit the 480 x 34 strip.
  int toolbar = 0;
  for (const char* stem : {"add-file", "add-folder", "delete", "clear-all"}) {
    auto s = size[std::string("image/toolbar/") + stem + "-normal.png"];
    toolbar += s.first;
    EXPECT_LE(s.second, 34);
  }
  EXPECT_LE(toolbar, 480);
  // The PDF strip: left arrow, 3 pixels, four tabs of one width, right arrow.
  int tab = size["image/radiobar/pdf-to-epub-normal.png"].first;
  for (const char* stem : {"pdf-to-html", "pdf-to-image", "pdf-to-text", "pdf-to-word"})
    EXPECT_EQ(tab, size[std::string("image/radiobar/") + stem + "-normal.png"].first);
  EXPECT_LE(31 + 4 * tab, 480 - size["image/radiobar/arrow-right-normal.png"].first);
  // Caption buttons: minimize at 701, then 4 pixels, then close, inside 756.
  EXPECT_LE(701 + size["image/titlebar/minimize-normal.png"].first + 4 + size["image/base/close-normal.png"].first,
            756);
  EXPECT_LE(476 + size["image/output/browse-normal.png"].first + size["image/output/open-normal.png"].first, 620);
}

TEST_F(ThemeArchive, TwoRunsGiveIdenticalBytes) {
  char pattern[] = "/tmp/theme_repro_XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string again = dir + "/again.zip";
  os::ProcessResult run = os::RunProcess({kGenerator, again});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(0, run.exitCode);
  std::string staged = ReadFile(kArchive), second = ReadFile(again);
  std::remove(again.c_str());
  std::remove(dir.c_str());
  ASSERT_FALSE(staged.empty());
  EXPECT_TRUE(staged == second) << "the generator is not reproducible";
}

}  // namespace
