#include "gui_test_support.h"

#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace guitest {
namespace {
std::vector<std::string>& Store() {
  static std::vector<std::string> reports;
  return reports;
}
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
}  // namespace

void RecordAssert(const std::string& where, const std::string& message) {
  Store().push_back(where + ": " + message);
  Messages().push_back(message);
}

const std::vector<std::string>& Asserts() { return Store(); }
std::vector<std::string> AssertMessages() { return Messages(); }
void ClearAsserts() {
  Store().clear();
  Messages().clear();
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        while (loop->Pending()) loop->Dispatch();
      } else {
        wxTheApp->Yield(true);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Pump(int ms) {
  RunUntil([] { return false; }, ms);
}

}  // namespace guitest
