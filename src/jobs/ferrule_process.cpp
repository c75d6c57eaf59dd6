/*
 * Finds the ferrule program, builds its argument vector and runs it for one row, turning the way
 * it ended into the row's code. The program path comes from a function-local override, where empty
 * means "ferrule" in the program folder. MakeFerruleArguments reads that path on each call, so
 * SetFerruleProgram takes effect from the next run. RunFerrule refuses a relative path, starts the
 * program and waits with a stop test, then checks for a stop, a signal, an exit code and an empty
 * output, in that order.
 */
#include "ferrule_process.h"

#include <sys/stat.h>

#include "core/app_util.h"
#include "core/service_text.h"
#include "jobs/process_values.h"
#include "platform.h"

namespace {

// Empty until SetFerruleProgram stores a path; the static lives for the whole process.
wxString& FerruleOverride() {
  static wxString path;
  return path;
}

}  // namespace

wxString GetFerruleProgram() {
  const wxString& path = FerruleOverride();
  return path.empty() ? AppUtil::GetProgramDir() + "/ferrule" : path;
}

wxString SetFerruleProgram(const wxString& path) {
  wxString old = FerruleOverride();
  FerruleOverride() = path;
  return old;
}

std::vector<std::string> MakeFerruleArguments(const wxString& input, const wxString& output) {
  return {ToServiceText(GetFerruleProgram()), ToServiceText(input), ToServiceText(output),
          ToServiceText(GetWorkDir() + "/")};
}

int RunFerrule(const wxString& input, const wxString& output) {
  std::vector<std::string> argv = MakeFerruleArguments(input, output);
  // An absolute program path only: never a search of PATH.
  if (argv[0].empty() || argv[0][0] != '/') return FERRULE_ERR_START;
  os::ProcessOptions options;
  options.endWithParent = true;
  int pid = os::StartProcess(argv, options);
  if (pid < 0) return FERRULE_ERR_START;
  os::ProcessResult result = os::WaitProcessUnlessStopped(
      pid, [] { return theAbortRequested || theConversionState == CONVERSION_STOPPING; }, kFerruleGraceMs);
  // One that was done by then keeps its result.
  if (result.stopped && result.exitCode != 0 && !theAbortRequested) return FERRULE_STOPPED;
  // A negative exit code stands for an end by a signal; this comes after the stop case so a
  // stopped row is not reported as killed.
  if (result.exitCode < 0) return FERRULE_ERR_KILLED;
  if (result.exitCode > 0) return result.exitCode;
  // Exit 0 alone is not success: argv[2], the narrowed output path, must be a regular non-empty
  // file, so a run that wrote nothing or made a folder fails.
  struct stat st;
  if (stat(argv[2].c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return FERRULE_ERR_NO_OUTPUT;
  return 0;
}
