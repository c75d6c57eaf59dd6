// The CHM extraction runs in a helper program of ours, never in the caller's
// process: chmlib is not safe on damaged files (overflows, divisions by zero,
// endless directory walks), so a crash or a hang ends only the helper.
#ifndef FOXGLOVE_EXTRACT_HELPER_H
#define FOXGLOVE_EXTRACT_HELPER_H

#include <functional>
#include <string>

// The helper's file name; it lies beside the library.
constexpr char kExtractHelperName[] = "foxglove_extract";

// What the helper writes on its standard output: kHelperOpened once the CHM
// is open and its compression tables passed the checks, then kHelperDone and
// the contents file's path relative to the folder ("" when there is none).
constexpr char kHelperOpened = 'O';
constexpr char kHelperDone = 'D';
// Its exit codes besides 0.
constexpr int kHelperExitUsage = 2;
constexpr int kHelperExitOpen = 3;
constexpr int kHelperExitExtract = 4;

// The helper's wall-time and CPU limit in seconds for a CHM of that size:
// a fixed allowance and more for each megabyte.
long HelperTimeLimit(long long chmBytes);
// Its address-space limit in bytes.
constexpr long long kHelperAddressSpace = 1LL << 30;

// The helper's FOLDER argument for the folder it inherits open as this
// descriptor: a folder whose path is longer than one call takes is handed
// over open.
constexpr char kInheritedFolder[] = "-";
constexpr int kInheritedFolderFd = 3;

// Runs the helper on chmPath, writing every object below the folder open as
// folderFd, whose path in this process is `folder`. `opened` runs when the
// helper reports the CHM open; answering false stops (the helper is killed).
// Gives 0 with hhcPath set to the contents file (a path below folder, ""
// when none), 701 when the CHM could not be opened, 702 when the extraction
// failed (a crash, a limit, a failed write), or -2 when `opened` stopped it.
int RunExtractHelper(const std::string& helper, const char* chmPath, int folderFd, const std::string& folder,
                     const std::function<bool()>& opened, std::string& hhcPath);

#endif
