// The extraction helper ends with the process that started it: a CHM run
// killed with SIGKILL leaves no helper writing into its staging folder. The
// tests' seam holds the helper at its first page, so it is at work when its
// caller is killed, however fast the machine.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "foxglove_service.h"
#include "staging_faults.h"
#include "test_folder.h"

namespace {

const bool thePreloaded = staging_faults::PreloadSelf(STAGING_FAULTS_LIBRARY);

// The helper that the process `caller` started, or -1.
pid_t HelperOf(pid_t caller) {
  pid_t found = -1;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // foxglove_extract BOOK FOLDER PARENT
    if (line.find("foxglove_extract") != std::string::npos &&
        line.size() > 1 && line.compare(line.rfind('\0', line.size() - 2) + 1, std::string::npos,
                                        std::to_string(caller) + '\0') == 0)
      found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

bool Runs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t state = text.rfind(')');
  return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
}

int SayOpened(void* user, int current, int, int) {
  if (current == 1) {
    char c = 1;
    ssize_t ignored = write(*static_cast<int*>(user), &c, 1);
    (void)ignored;
  }
  return 0;
}

TEST(ExtractHelper, EndsWhenItsCallerIsKilled) {
  ASSERT_TRUE(thePreloaded);
  TempFolder out;
  int opened[2];
  ASSERT_EQ(0, pipe(opened));
  pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    close(opened[0]);
    staging_faults::Set("stall-create:index.htm");
    FoxgloveService* service = CreateFoxgloveService();
    const std::string templ = std::string(CONVERTER_SOURCE_DIR) + "/data/Template";
    service->ChmToHtml(service, (std::string(FOXGLOVE_FIXTURE_DIR) + "/small.chm").c_str(),
                       (out / "book.html").c_str(), templ.c_str(), SayOpened, &opened[1]);
    _exit(0);
  }
  close(opened[1]);
  char c = 0;
  ASSERT_EQ(read(opened[0], &c, 1), 1);
  close(opened[0]);
  // The helper is held at its first page: it cannot end by itself.
  pid_t helper = HelperOf(caller);
  ASSERT_GT(helper, 0);
  ASSERT_TRUE(Runs(helper));
  kill(caller, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(caller, &status, 0), caller);
  // Its death signal is sent as the caller ends; the bound is only for a
  // helper that would run on.
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    ended = !Runs(helper);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(ended);
  if (!ended) kill(helper, SIGKILL);
}

}  // namespace
