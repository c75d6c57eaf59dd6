// Every input the fuzzers found a fault with, every seed they start from and
// the corpus files of their types go again through the same path as in the
// fuzz target, in this build too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "nettle.h"
#include "test_folder.h"

namespace {

const std::string kFuzzDir = std::string(CONVERTER_SOURCE_DIR) + "/services/larkspur/fuzz";

using Run = std::string (*)(const std::string& base, const uint8_t* data, size_t size);

bool Ends(const std::string& name, const char* ending) {
  size_t n = std::strlen(ending);
  return name.size() >= n && name.compare(name.size() - n, n, ending) == 0;
}

// Runs every file of the target's seeds and regressions, and the corpus files
// of its type (`corpus` folders, names ending in one of `endings`); returns how many.
int RunAll(const std::string& target, Run run, std::vector<std::string> corpus,
           std::vector<const char*> endings, bool htmlFolder = false) {
  std::vector<std::string> dirs = {kFuzzDir + "/seeds/" + target, kFuzzDir + "/regressions/" + target};
  for (const std::string& dir : corpus) dirs.push_back(std::string(CONVERTER_CORPUS_DIR) + "/" + dir);
  int count = 0;
  for (size_t d = 0; d < dirs.size(); ++d) {
    const std::string& dir = dirs[d];
    for (const std::string& name : fuzz::Entries(dir)) {
      bool typed = false;
      for (const char* ending : endings) typed = typed || Ends(name, ending);
      if (d >= 2 && !typed) continue;
      SCOPED_TRACE(dir + "/" + name);
      std::string bytes = fuzz::ReadFile(dir + "/" + name);
      TempFolder folder;
      if (htmlFolder) {
        EXPECT_TRUE(fuzz::PrepareHtmlFolder(folder.path()));
      }
      EXPECT_EQ(run(folder.path(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "");
      ++count;
    }
  }
  return count;
}

}  // namespace

TEST(FuzzRegressions, MobiJob) {
  EXPECT_GT(RunAll("mobi_fuzz", fuzz::RunMobi, {"mobi"}, {".mobi", ".prc"}), 0);
}

TEST(FuzzRegressions, HtmlImport) {
  EXPECT_GT(RunAll("html_import_fuzz", fuzz::RunHtmlImport, {"html", "html/site", "html/pandoc-standalone"},
                   {".html", ".htm"}, true),
            0);
}

TEST(FuzzRegressions, TxtJob) { EXPECT_GT(RunAll("txt_fuzz", fuzz::RunTxt, {"txt"}, {".txt"}), 0); }
