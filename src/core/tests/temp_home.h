// A fixture that points HOME at a fresh folder for the length of a test.
#ifndef CORE_TESTS_TEMP_HOME_H
#define CORE_TESTS_TEMP_HOME_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/filefn.h>
#include <wx/string.h>

#include "platform.h"
#include "test_folder.h"

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    os::EnsureUtf8Locale();
    home_ = folder_.path();
    ASSERT_FALSE(home_.empty());
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override { setenv("HOME", oldHome_.c_str(), 1); }
  wxString home() const { return wxString::FromUTF8(home_.c_str()); }

 private:
  TempFolder folder_;
  std::string home_, oldHome_;
};

#endif
