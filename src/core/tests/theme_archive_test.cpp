// Each family's theme archive against the generator's table: the same entries
// in the same order, each of its size, shaped images cut cleanly, the images
// fitting the panels of the family's layouts; a second run of the generator
// gives the same bytes; the stage holds one of the archives.
#include <cstdio>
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
#include "test_folder.h"

namespace {

const std::string kGenerator = std::string(CONVERTER_BINARY_DIR) + "/tools/make_theme";
const std::string kStaged = std::string(CONVERTER_STAGE_DIR) + "/Themes/default.zip";
const char* const kFamilies[] = {"pdf-tabs", "ebook-tabs", "pdf-list", "document-list"};

std::string ArchiveOf(const std::string& family) {
  return std::string(CONVERTER_BINARY_DIR) + "/themes/" + family + ".zip";
}

struct TableRow {
  std::string name;
  int width, height;
};

std::vector<TableRow> GeneratorTable(const std::string& family) {
  std::vector<TableRow> rows;
  FILE* out = popen((kGenerator + " --family " + family + " --table").c_str(), "r");
  if (!out) return rows;
  char name[256];
  int w, h;
  while (std::fscanf(out, "%255s %d %d", name, &w, &h) == 3) rows.push_back({name, w, h});
  pclose(out);
  return rows;
}

class ThemeArchive : public ::testing::TestWithParam<std::string> {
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

TEST_P(ThemeArchive, ListingEqualsTheGeneratorTable) {
  std::vector<TableRow> table = GeneratorTable(GetParam());
  ASSERT_GT(table.size(), 80u);
  wxFFileInputStream file(ArchiveOf(GetParam()));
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

// What each family's layouts ask of its images.
struct Fit {
  std::string family;
  int minW, minH;       // the window image, at least
  int startW, startH;   // the start panel, at most
  int toolW, toolH;     // the toolbar strip
  int toolX, toolY, toolGap;
  int outputW;          // the narrowest output panel
  int buttonsX;         // the caption bar's minimize button
};

const Fit kFits[] = {
    {"pdf-tabs", 756, 561, 93, 90, 480, 34, 0, 0, 0, 620, 701},
    {"ebook-tabs", 756, 567, 137, 70, 740, 38, 0, 0, 0, 598, 701},
    {"pdf-list", 753, 524, 93, 90, 496, 52, 13, 10, 4, 620, 701},
    {"document-list", 756, 524, 93, 90, 742, 52, 13, 10, 4, 620, 698},
};

TEST_P(ThemeArchive, SizesFollowTheLayouts) {
  const Fit* fit = nullptr;
  for (const Fit& f : kFits)
    if (f.family == GetParam()) fit = &f;
  ASSERT_TRUE(fit);
  std::map<std::string, std::pair<int, int>> size;
  for (const TableRow& row : GeneratorTable(GetParam())) size[row.name] = {row.width, row.height};
  EXPECT_LE(fit->minW, size["image/screen1.png"].first);
  EXPECT_LE(fit->minH, size["image/screen1.png"].second);
  EXPECT_EQ(size["image/start/start-normal.png"], size["image/start/stop-normal.png"]);
  EXPECT_LE(size["image/start/start-normal.png"].first, fit->startW);
  EXPECT_LE(size["image/start/start-normal.png"].second, fit->startH);
  // Four toolbar buttons fit the strip.
  int toolbar = fit->toolX - fit->toolGap;
  for (const char* stem : {"add-file", "add-folder", "delete", "clear-all"}) {
    auto s = size[std::string("image/toolbar/") + stem + "-normal.png"];
    toolbar += s.first + fit->toolGap;
    EXPECT_LE(fit->toolY + s.second, fit->toolH);
  }
  EXPECT_LE(toolbar, fit->toolW);
  // The PDF strip: left arrow, 3 pixels, four tabs of one width, right arrow.
  int tab = size["image/radiobar/pdf-to-epub-normal.png"].first;
  for (const char* stem : {"pdf-to-html", "pdf-to-image", "pdf-to-text", "pdf-to-word"})
    EXPECT_EQ(tab, size[std::string("image/radiobar/") + stem + "-normal.png"].first);
  EXPECT_LE(31 + 4 * tab, 480 - size["image/radiobar/arrow-right-normal.png"].first);
  // The e-book strip: five tabs side by side in 742.
  int tabs = 0;
  for (const char* stem : {"html-to-epub", "pdf-to-epub", "mobi-to-epub", "text-to-epub", "word-to-epub"})
    tabs += size[std::string("image/radiobar/") + stem + "-normal.png"].first;
  EXPECT_LE(tabs, 742);
  // Caption buttons: minimize, then 4 pixels, then close, inside 753.
  EXPECT_LE(fit->buttonsX + size["image/titlebar/minimize-normal.png"].first + 4 +
                size["image/base/close-normal.png"].first,
            753);
  // Browse at 471; open 5 pixels after it, inside the panel's card (its
  // border a pixel in from the panel's edge).
  EXPECT_LE(476 + size["image/output/browse-normal.png"].first + size["image/output/open-normal.png"].first,
            fit->outputW - 3);
}

TEST_P(ThemeArchive, TwoRunsGiveIdenticalBytes) {
  TempFolder dir;
  std::string again = dir / "again.zip";
  os::ProcessResult run = os::RunProcess({kGenerator, "--family", GetParam(), again});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(0, run.exitCode);
  std::string built = ReadFile(ArchiveOf(GetParam())), second = ReadFile(again);
  ASSERT_FALSE(built.empty());
  EXPECT_TRUE(built == second) << "the generator is not reproducible";
}

INSTANTIATE_TEST_SUITE_P(Family, ThemeArchive,
                         ::testing::Values("pdf-tabs", "ebook-tabs", "pdf-list", "document-list"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(ThemeStage, HoldsOneFamilysArchive) {
  const std::string staged = ReadFile(kStaged);
  ASSERT_FALSE(staged.empty());
  int same = 0;
  for (const char* family : kFamilies) same += ReadFile(ArchiveOf(family)) == staged;
  EXPECT_EQ(1, same);
}

TEST(ThemeGenerator, RefusesAnUnknownFamily) {
  os::ProcessResult run = os::RunProcess({kGenerator, "--family", "osprey", "--table"});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(2, run.exitCode);
}

}  // namespace
