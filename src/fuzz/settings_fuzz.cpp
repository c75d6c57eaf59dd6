// The two settings files over the bytes: option.cfg (loaded, its margins set
// and saved, loaded again) and the per-user settings file (loaded, saved).
// The home folder is a scratch folder of the process, removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>

#include "core/domain_config.h"
#include "core/domain_option.h"
#include "core/service_text.h"
#include "nettle.h"

namespace {

std::string& Home() {
  static std::string home;
  return home;
}

void RemoveHome() { MVDeleteDir(Home().c_str()); }

bool Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/settings-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0])) std::abort();
  Home() = pattern;
  std::atexit(RemoveHome);
  setenv("HOME", pattern.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  wxInitialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string option = Home() + "/option.cfg", config = Home() + "/user.cfg";
  if (!Write(option, data, size) || !Write(config, data, size)) std::abort();
  {
    DomainOption settings(FromServiceText(option));
    settings.Load();
    settings.SetMargins(settings.GetTopMargin() + 1, settings.GetBottomMargin(), 12.5f, 0);
    settings.Save();
    settings.Load();
    settings.SetMargins(1, 2, 3, 4);
  }
  {
    DomainConfig user(FromServiceText(config));
    user.SetLastOutputDir(user.GetLastConvertDir() + "/out");
  }
  return 0;
}
