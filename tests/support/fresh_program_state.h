// The process-wide values of the program as a fresh start has them, for the
// length of one window test: default product hooks, no run state, settings in
// the test's folder and a home folder of its own. All are put back when it goes.
#ifndef TESTS_SUPPORT_FRESH_PROGRAM_STATE_H
#define TESTS_SUPPORT_FRESH_PROGRAM_STATE_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/string.h>

#include "core/domain_config.h"
#include "core/domain_product.h"
#include "jobs/process_values.h"

namespace guitest {

class FreshProgramState {
 public:
  // Settings go to folder/settings.cfg, HOME to folder/home.
  explicit FreshProgramState(const std::string& folder) {
    savedHooks_ = theProductHooks;
    theProductHooks = ProductHooks{};
    ResetRunState();
    const char* home = std::getenv("HOME");
    home_ = home ? home : "";
    std::filesystem::create_directories(folder + "/home");
    setenv("HOME", (folder + "/home").c_str(), 1);
    savedConfig_ = theDomainConfig;
    config_ = new DomainConfig(wxString::FromUTF8(folder + "/settings.cfg"));
    theDomainConfig = config_;
  }
  ~FreshProgramState() {
    theDomainConfig = savedConfig_;
    delete config_;
    theProductHooks = savedHooks_;
    ResetRunState();
    setenv("HOME", home_.c_str(), 1);
  }
  FreshProgramState(const FreshProgramState&) = delete;
  FreshProgramState& operator=(const FreshProgramState&) = delete;

  DomainConfig* Config() const { return config_; }

 private:
  static void ResetRunState() {
    theConversionState = 0;
    theThreadFinished = 1;
    theAbortRequested = false;
    theMergeOutput = false;
    theConversionMode.clear();
    theConversionModeForAll = 0;
  }

  ProductHooks savedHooks_;
  DomainConfig* savedConfig_ = nullptr;
  DomainConfig* config_ = nullptr;
  std::string home_;
};

}  // namespace guitest

#endif
