// The process-wide values of the program as a fresh start has them, for the
// length of one window test: default product hooks, no run state, no service
// tables, no replaced steps or programs, settings in the test's folder and a
// home folder of its own. The settings, the hooks and HOME before it are put
// back when it goes; everything else is left at its start-up value.
// The theme archive is StagedTheme's (a fixture holds it around this).
#ifndef TESTS_SUPPORT_FRESH_PROGRAM_STATE_H
#define TESTS_SUPPORT_FRESH_PROGRAM_STATE_H

#include <string>

#include "core/domain_config.h"
#include "core/domain_product.h"

namespace guitest {

class FreshProgramState {
 public:
  // Settings go to folder/settings.cfg, HOME to folder/home.
  explicit FreshProgramState(const std::string& folder);
  ~FreshProgramState();
  FreshProgramState(const FreshProgramState&) = delete;
  FreshProgramState& operator=(const FreshProgramState&) = delete;

  DomainConfig* Config() const { return config_; }

  // Every value the program keeps at file scope back at its start-up value
  // (theDomainConfig and theDomainOption null, theProductHooks empty).
  static void ResetProgramValues();

 private:
  ProductHooks savedHooks_;
  DomainConfig* savedConfig_ = nullptr;
  DomainConfig* config_ = nullptr;
  std::string home_;
};

}  // namespace guitest

#endif
