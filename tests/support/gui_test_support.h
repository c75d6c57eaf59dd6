// Shared pieces of the window tests: recorded assertion reports and helpers
// to run the event loop for a while.
#ifndef TESTS_SUPPORT_GUI_TEST_SUPPORT_H
#define TESTS_SUPPORT_GUI_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

namespace guitest {

// Assertion reports since the last ClearAsserts, as "file:line: message".
const std::vector<std::string>& Asserts();
std::vector<std::string> AssertMessages();
void ClearAsserts();

// Dispatches pending events until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Dispatches pending events for a while.
void Pump(int ms = 50);

}  // namespace guitest

#endif
