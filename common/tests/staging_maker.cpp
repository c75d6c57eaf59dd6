// staging_maker FOLDER NAME: stages the file NAME in FOLDER and puts it in
// place, as any maker does; for the tests of makers in other processes.
#include <cstdio>

#include "common/files.h"
#include "common/staged_output.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  common::StagedOutput staged;
  if (!staged.Begin(argv[1])) return 3;
  if (!common::WriteFileAt(staged.stagingFd(), argv[2], "made", 4)) return 4;
  return staged.Commit({argv[2]}) ? 0 : 5;
}
