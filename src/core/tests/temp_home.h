// A fixture that points HOME at a fresh folder for the length of a test.
#ifndef CORE_TESTS_TEMP_HOME_H
#define CORE_TESTS_TEMP_HOME_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/filefn.h>
#include <wx/string.h>

#include "platform.h"

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    os::EnsureUtf8Locale();
    char pattern[] = "/tmp/converter_home_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    os::RunProcess({"rm", "-rf", home_});
  }
  wxString home() const { return wxString::FromUTF8(home_.c_str()); }

 private:
  std::string home_, oldHome_;
};

#endif
