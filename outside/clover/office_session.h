// One office process for a run of Word exports: started for the first file
// that needs it, handed every later one over the office suite's UNO bridge,
// and ended when the run ends, when a file's time is up, when the office
// process dies, or when the caller stops.
#ifndef CLOVER_OFFICE_SESSION_H
#define CLOVER_OFFICE_SESSION_H

#include <functional>
#include <string>
#include <vector>

namespace clover {

// ExportInSession's answer when the bridge cannot run here (no python3 with
// the office suite's UNO module): the caller exports another way.
constexpr int kNoBridge = -1;

// Exports `input` (an absolute path) as htmlFile through the office process
// `office` (the converter's path), starting it when none runs or the running
// one was started for another template. profileDir: the clean profile
// template kept between runs, of which each office process starts from a
// copy ("": a fresh profile of the process's own, and the process ends with
// this export); made from the profile of an office that quit well when there
// is none. One export at a time: a second caller waits for the first.
int ExportInSession(const std::string& office, const std::string& input, const std::string& htmlFile,
                    int timeoutMs, const std::string& profileDir);

// Asked every tenth of a second while an export waits (empty: none): true
// ends the office process at once, and the export gives CLOVER_STOPPED.
void SetSessionStop(std::function<bool()> stop);

// Ends the office process, if one runs: asked to quit, killed when it does
// not soon. Waits for an export under way.
void EndSession();

// What the tests count: the running office process's id (0 when none runs)
// and how many office processes were started since the program began.
int SessionOfficePid();
int SessionBridgePid();
int SessionOfficeStarts();
// The sockets the running office process makes in /tmp: its pipe's, its
// single-instance pipe's and any other it holds (empty when none runs).
std::vector<std::string> SessionPipeSockets();

}  // namespace clover

#endif
