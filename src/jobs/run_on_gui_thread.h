// Runs a function on the GUI thread for a worker and waits for its result,
// while the GUI thread keeps dispatching events (also inside a modal
// dialog's loop). On the GUI thread itself the function simply runs.
#ifndef JOBS_RUN_ON_GUI_THREAD_H
#define JOBS_RUN_ON_GUI_THREAD_H

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Runs call on the GUI thread and returns when it has finished; an exception
// it throws is thrown again on the caller's thread.
void RunCallOnGuiThread(const std::function<void()>& call);

template <typename Function>
auto RunOnGuiThread(Function&& function) -> decltype(function()) {
  using Result = decltype(function());
  if constexpr (std::is_void_v<Result>) {
    RunCallOnGuiThread([&function] { function(); });
  } else {
    std::optional<Result> result;
    RunCallOnGuiThread([&function, &result] { result.emplace(function()); });
    return std::move(*result);
  }
}

#endif
