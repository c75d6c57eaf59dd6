// Every case of the jobs' tests starts from the program's start-up values, so
// that a value one case leaves set (a run's status column, the merge option)
// never reaches the next when all of them run in one process.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "core/domain_option.h"
#include "fresh_program_state.h"
#include "jobs/conversion_thread.h"
#include "jobs/process_values.h"

namespace {

class StartUpValues : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { guitest::FreshProgramState::ResetProgramValues(); }
};

const bool theListener = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartUpValues);
  return true;
}();

// The two cases run in this order in one process; the threads' check starts
// a thread, which needs the toolkit's base.
class StartUpValuesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_ = new wxInitializer; }
  static void TearDownTestSuite() {
    delete init_;
    init_ = nullptr;
  }
  static wxInitializer* init_;
};
wxInitializer* StartUpValuesTest::init_ = nullptr;

TEST_F(StartUpValuesTest, ACaseLeavesEveryValueChanged) {
  for (const guitest::ProgramValue& value : guitest::ProgramValues()) value.change();
  delete theDomainOption;  // the change's own
  theDomainOption = nullptr;
  EXPECT_TRUE(theMergeOutput);
}

TEST_F(StartUpValuesTest, TheNextCaseSeesEveryValueAtStartUp) {
  for (const guitest::ProgramValue& value : guitest::ProgramValues()) EXPECT_TRUE(value.atStartUp()) << value.name;
  EXPECT_EQ(0, GetRunStatusColumn());
}

}  // namespace
