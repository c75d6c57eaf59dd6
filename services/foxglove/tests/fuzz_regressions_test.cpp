// Every input the fuzzers found a fault with, every seed they start from, and
// the CHM files of the corpus (the hostile ones too) go again through the
// same path as in the fuzz targets, in this build too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "test_folder.h"

namespace {

const std::string kFuzzDir = std::string(CONVERTER_SOURCE_DIR) + "/services/foxglove/fuzz";
const std::string kCorpus = CONVERTER_CORPUS_DIR;

using Run = std::string (*)(const std::string& base, const uint8_t* data, size_t size);

// Runs every file of the target's seeds and regressions, and the files of
// `corpus` (folder, name prefix, name ending); returns how many.
int RunAll(const std::string& target, Run run, const std::vector<std::vector<std::string>>& corpus) {
  std::vector<std::vector<std::string>> sources = {{kFuzzDir + "/seeds/" + target, "", ""},
                                                   {kFuzzDir + "/regressions/" + target, "", ""}};
  for (const std::vector<std::string>& c : corpus) sources.push_back({kCorpus + "/" + c[0], c[1], c[2]});
  int count = 0;
  for (const std::vector<std::string>& source : sources) {
    for (const std::string& name : fuzz::Entries(source[0])) {
      if (name.rfind(source[1], 0) != 0 || name.size() < source[2].size() ||
          name.compare(name.size() - source[2].size(), source[2].size(), source[2]) != 0)
        continue;
      SCOPED_TRACE(source[0] + "/" + name);
      std::string bytes = fuzz::ReadFile(source[0] + "/" + name);
      TempFolder folder;
      EXPECT_EQ("", run(folder.path(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      ++count;
    }
  }
  return count;
}

}  // namespace

TEST(FuzzRegressions, ChmConversion) {
  EXPECT_GT(RunAll("chm_fuzz", fuzz::RunChm, {{"chm", "", ".chm"}, {"hostile", "chm-", ".chm"}}), 6);
}

TEST(FuzzRegressions, ContentsFile) { EXPECT_GT(RunAll("hhc_fuzz", fuzz::RunHhc, {}), 1); }
