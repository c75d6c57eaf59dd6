// The window tests' fresh program state: a case that runs after one which
// changed every value the program keeps at file scope sees each at its
// start-up value, in a home folder emptied of what the earlier case made.
#include "fresh_program_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/domain_option.h"
#include "test_folder.h"

namespace {

using guitest::ProgramValues;

void ChangeEverything() {
  for (const guitest::ProgramValue& value : ProgramValues()) value.change();
}

TEST(FreshProgramStateTest, ACaseAfterOneThatChangedEveryValueSeesTheStartUpValues) {
  TempFolder earlier, later;
  DomainOption* leftOption = nullptr;
  {
    // The earlier case changes everything and its own state's end puts back
    // all that was not saved.
    guitest::FreshProgramState state(earlier.path());
    ChangeEverything();
    leftOption = theDomainOption;
  }
  delete leftOption;
  // A case that changed everything without a fresh state of its own.
  ChangeEverything();
  leftOption = theDomainOption;
  {
    guitest::FreshProgramState state(later.path());
    for (const guitest::ProgramValue& value : ProgramValues()) EXPECT_TRUE(value.atStartUp()) << value.name;
    EXPECT_EQ(state.Config(), theDomainConfig);
  }
  delete leftOption;
}

TEST(FreshProgramStateTest, ItsEndLeavesTheStartUpValuesAndPutsBackSettingsAndHooks) {
  TempFolder folder;
  DomainConfig* configBefore = theDomainConfig;
  const int kindBefore = theProductHooks.kind;
  DomainOption* leftOption = nullptr;
  {
    guitest::FreshProgramState state(folder.path());
    ChangeEverything();
    leftOption = theDomainOption;
  }
  delete leftOption;
  EXPECT_EQ(configBefore, theDomainConfig);
  EXPECT_EQ(kindBefore, theProductHooks.kind);
  for (const guitest::ProgramValue& value : ProgramValues()) {
    if (std::string(value.name) == "theProductHooks") continue;  // put back
    EXPECT_TRUE(value.atStartUp()) << value.name;
  }
}

// HOME is the process's own from before the toolkit started; a fresh state
// empties it and never sets it.
TEST(FreshProgramStateTest, TheHomeFolderIsTheProcesssOwnAndEmptiedForEachCase) {
  const std::string home = guitest::ProcessHome();
  ASSERT_FALSE(home.empty());
  ASSERT_NE(nullptr, std::getenv("HOME"));
  EXPECT_EQ(home, std::getenv("HOME"));
  std::filesystem::create_directories(home + "/left/behind");
  TempFolder folder;
  guitest::FreshProgramState state(folder.path());
  EXPECT_EQ(home, std::getenv("HOME"));
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_FALSE(std::filesystem::exists(home + "/left"));
}

}  // namespace
