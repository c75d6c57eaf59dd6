// The process-wide values of the program as a fresh start has them, for the
// length of one window test: default product hooks, no run state, no service
// tables, no replaced steps or programs, settings in the test's folder and an
// empty home folder. The settings and the hooks before it are put back when
// it goes; everything else is left at its start-up value.
// The theme archive is StagedTheme's (a fixture holds it around this).
#ifndef TESTS_SUPPORT_FRESH_PROGRAM_STATE_H
#define TESTS_SUPPORT_FRESH_PROGRAM_STATE_H

#include <functional>
#include <string>
#include <vector>

#include "core/domain_config.h"
#include "core/domain_product.h"

namespace guitest {

// One value the program keeps at file scope: how the fresh state puts it
// back, how an earlier case may have left it, and whether it is at its
// start-up value.
struct ProgramValue {
  const char* name;
  std::function<void()> reset;
  std::function<void()> change;
  std::function<bool()> atStartUp;
};

// Every such value of src/: the one list that ResetProgramValues puts back
// and that its test changes and checks.
const std::vector<ProgramValue>& ProgramValues();

// The home folder of the test process, made and set as HOME once, before any
// thread starts (the toolkit's threads read the environment): the tests never
// change HOME later. Empty until then.
std::string& ProcessHome();
// Makes a home folder of the process's own under the temporary folder and
// sets HOME to it. Call first thing in main().
void SetUpProcessHome();
// Removes it at the end of main().
void RemoveProcessHome();

class FreshProgramState {
 public:
  // Settings go to folder/settings.cfg; the process's home folder is emptied.
  explicit FreshProgramState(const std::string& folder);
  ~FreshProgramState();
  FreshProgramState(const FreshProgramState&) = delete;
  FreshProgramState& operator=(const FreshProgramState&) = delete;

  DomainConfig* Config() const { return config_; }

  // Every value of ProgramValues() back at its start-up value
  // (theDomainConfig and theDomainOption null, theProductHooks empty).
  static void ResetProgramValues();

 private:
  ProductHooks savedHooks_;
  DomainConfig* savedConfig_ = nullptr;
  DomainConfig* config_ = nullptr;
};

}  // namespace guitest

#endif
