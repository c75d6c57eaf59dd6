#pragma once
// A service's progress reports as a test sees them, answering a cancel where
// the test asks for one.

#include <functional>
#include <vector>

#include "service_progress.h"

struct ProgressReport {
  int current, total, index;
  bool operator==(const ProgressReport& other) const {
    return current == other.current && total == other.total && index == other.index;
  }
};

struct ProgressRecorder {
  std::vector<ProgressReport> reports;
  int cancelAtReport = 0;                              // 1-based; 0 never
  std::function<bool(const ProgressReport&)> cancelWhen;  // or the first report it accepts

  static int Callback(void* user, int current, int total, int index) {
    auto* self = static_cast<ProgressRecorder*>(user);
    self->reports.push_back({current, total, index});
    const bool cancel = static_cast<int>(self->reports.size()) == self->cancelAtReport ||
                        (self->cancelWhen && self->cancelWhen(self->reports.back()));
    return cancel ? PROGRESS_CANCEL : 0;
  }
};
