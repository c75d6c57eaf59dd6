// The office bridge's script as a source file: it compiles, its request loop
// answers each request as the protocol says, and its look at the pipe's
// path accepts only a socket of the user's alone. Driven by small python
// programs that import it, without an office.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "test_folder.h"

namespace {

const std::string kBridge = std::string(CONVERTER_SOURCE_DIR) + "/outside/clover/office_bridge.py";

// Runs python (isolated, its byte-code cache kept out of the source tree) and
// gives what it printed; the exit code in *code.
std::string Python(const TempFolder& scratch, const std::vector<std::string>& args, int* code) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-I", "-X", "pycache_prefix=" + scratch / "cache"};
  argv.insert(argv.end(), args.begin(), args.end());
  os::ProcessOptions options;
  options.timeoutMs = 120000;
  options.outputFile = scratch / "printed";
  *code = os::RunProcess(argv, options).exitCode;
  return ReadFile(scratch / "printed");
}

TEST(OfficeBridge, Compiles) {
  TempFolder scratch;
  int code = -1;
  std::string printed = Python(scratch, {"-m", "py_compile", kBridge}, &code);
  EXPECT_EQ(0, code) << printed;
}

// Imports the script (its main only runs as a program) and drives serve()
// with a stand-in export, then private_socket() with what may stand at a
// pipe's path.
const char kDriver[] = R"py(
import os, socket, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
import office_bridge as bridge

def run(lines):
    said = []
    def convert(source, target):
        said.append("convert %s %s" % (source, target))
        return {"fine": "done", "refuse": "failed store IOException", "die": "failed office-gone"}[source]
    def end():
        said.append("end")
    bridge.serve(iter(lines), said.append, convert, end)
    print(" | ".join(said))

run([b"convert fine t1\n", b"\n", b"bogus\n", b"convert fine\n", b"convert refuse t2\n", b"convert fine t3\n"])
run([b"convert fine t1\n", b"quit\n", b"convert fine t2\n"])
run([b"convert die t1\n", b"convert fine t2\n"])

here = sys.argv[2]
def listen(name, mode):
    s = socket.socket(socket.AF_UNIX)
    s.bind(os.path.join(here, name))
    os.chmod(os.path.join(here, name), mode)
    return s
keep = [listen("private", 0o700), listen("group", 0o770), listen("others", 0o706)]
open(os.path.join(here, "file"), "w").close()
os.chmod(os.path.join(here, "file"), 0o600)
os.symlink(os.path.join(here, "private"), os.path.join(here, "link"))
for name in ["missing", "private", "group", "others", "file", "link"]:
    print(name, bridge.private_socket(os.path.join(here, name)))
print(bridge.pipe_path(1000, "clover00") in ("/tmp/OSL_PIPE_1000_clover00", "/var/tmp/OSL_PIPE_1000_clover00"))
)py";

TEST(OfficeBridge, RequestLoopAndPipeCheck) {
  TempFolder scratch, place;
  int code = -1;
  std::string printed = Python(scratch, {"-c", kDriver, kBridge, place.path()}, &code);
  ASSERT_EQ(0, code) << printed;
  EXPECT_EQ(
      // Each convert answered with its line; an empty line skipped; a bad request answered and the loop goes on.
      "convert fine t1 | done | failed request | failed request | convert refuse t2 | failed store IOException | "
      "convert fine t3 | done\n"
      // quit ends the loop: nothing after it is served.
      "convert fine t1 | done | end\n"
      // After the office is gone the loop ends: the next request is for a fresh bridge.
      "convert die t1 | failed office-gone\n"
      "missing None\nprivate True\ngroup False\nothers False\nfile False\nlink False\nTrue\n",
      printed);
}

}  // namespace
