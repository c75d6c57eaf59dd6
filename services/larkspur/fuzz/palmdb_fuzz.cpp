// The PalmDB record table and the MOBI header of record 0, read from memory
// (a memfd, so no file is written): every record lies inside the file and
// reads whole.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mobi/mobi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("palmdb", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  MobiReader reader;
  if (reader.Open(path.c_str()) != 0) return 0;
  std::vector<uint8_t> record;
  for (uint32_t k = 0; k < 65536; ++k) {
    uint32_t length = reader.SeekRecord(k);
    if (length == 0) continue;
    if (length > size || !reader.ReadRecord(k, &record) || record.size() != length) std::abort();
  }
  if (reader.ReadRecord0() == 0) reader.ReadHeader();
  return 0;
}
