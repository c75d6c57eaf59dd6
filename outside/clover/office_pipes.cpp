/*
 * Names and removes the Unix sockets an office process makes under /tmp or /var/tmp, and keeps
 * locked mark files for a program that may die. A session's OfficeMark holds an exclusive flock
 * and records the office's pid, start time, folder and sockets. A later SweepDeadOffices takes any
 * mark whose lock it can get as having a dead owner, kills the named process only if its start
 * time still matches, and removes its sockets.
 */
#include "office_pipes.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"

namespace clover {
namespace {

constexpr char kMarkPrefix[] = ".clover-office-";

std::string OwnPrefix(const char* folder) {
  return std::string(folder) + "/OSL_PIPE_" + std::to_string(getuid()) + "_";
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// A socket path of this user's pipes, in either folder the office may use.
bool IsOwnPipePath(const std::string& path) {
  // No '/' may follow the last "OSL_PIPE_", so "/tmp/OSL_PIPE_1000_x/y" is refused: only a socket
  // directly in the folder passes.
  return (StartsWith(path, OwnPrefix("/tmp")) || StartsWith(path, OwnPrefix("/var/tmp"))) &&
         path.find('/', path.rfind("OSL_PIPE_")) == std::string::npos;
}

// The start time of a process (field 22 of its stat), "" when there is none.
std::string StartTime(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name in parentheses may hold spaces or ')', so counting starts after the last ')';
  // paren + 2 leaves field 3 first. A missing process reads as an empty line, giving "".
  size_t paren = line.rfind(')');
  if (paren == std::string::npos) return "";
  std::istringstream fields(line.substr(paren + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return "";
}

bool IsMarkName(const std::string& name) {
  if (!StartsWith(name, kMarkPrefix) || name.size() != sizeof kMarkPrefix - 1 + 32) return false;
  for (size_t i = sizeof kMarkPrefix - 1; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Defined only for c in 1..31; every shift in kR lies in that range.
uint32_t Rotate(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

}  // namespace

std::string OfficeMd5Hex(const std::string& bytes) {
  static const uint32_t kK[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int kR[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  // Padding adds one 0x80 byte, then zeros until the length is 56 mod 64, then the bit count as 8
  // little-endian bytes, so the message is whole 64-byte chunks; an empty input becomes exactly
  // one chunk.
  std::string message = bytes;
  uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  for (int i = 0; i < 8; ++i) message += static_cast<char>((bits >> (8 * i)) & 0xff);
  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (size_t chunk = 0; chunk < message.size(); chunk += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
      // Each chunk is sixteen little-endian words; p[3] is widened before the 24-bit shift so its
      // top bit never goes through a signed int.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(message.data() + chunk + 4 * i);
      w[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      uint32_t next = d;
      d = c;
      c = b;
      b = b + Rotate(a + f + kK[i] + w[g], kR[i]);
      a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each state word goes out low byte first, and a byte under 16 gives a single digit, so 0x0a
  // writes "a", not "0a".
  for (uint32_t word : h) {
    for (int i = 0; i < 4; ++i) {
      unsigned byte = (word >> (8 * i)) & 0xff;
      if (byte >= 16) hex += kHex[byte >> 4];
      hex += kHex[byte & 15];
    }
  }
  return hex;
}

std::string RandomHex() { return common::RandomHex(16); }

std::string PipeFolder() { return access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp"; }

std::string PipeSocket(const std::string& name) {
  return PipeFolder() + "/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

std::string InstancePipeSocket(const std::string& profileUrl) {
  // The URL's UTF-16 code units, little-endian (a file URL is ASCII).
  std::string units;
  for (char c : profileUrl) {
    units += c;
    units += '\0';
  }
  return PipeSocket("SingleOfficeIPC_" + OfficeMd5Hex(units));
}

bool RemoveOwnSocket(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // Something that is not a socket, or another user's socket, is left untouched and reported true,
  // since nothing of ours is there.
  if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return true;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

OfficeMark::~OfficeMark() { Remove(); }

bool OfficeMark::Make(const std::string& place) {
  Remove();
  std::string random = RandomHex();
  if (random.empty()) return false;
  std::string path = place + "/" + kMarkPrefix + random;
  // O_EXCL and O_NOFOLLOW refuse any file or link already at the random name; 0600 keeps it to
  // this user.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // The lock lasts while fd_ stays open, and SweepDeadOffices reads a lock it can take as a dead
  // owner. A file that was made but could not be locked is removed.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void OfficeMark::Write(int pid, const std::string& folder, const std::vector<std::string>& sockets) {
  if (fd_ < 0) return;
  // The format SweepDeadOffices reads back: "pid N START", "folder F", then one "socket S" line
  // each. With pid 0 or less the start time is empty, so the sweep cannot parse that line and
  // kills nothing.
  std::string text = "pid " + std::to_string(pid) + " " + (pid > 0 ? StartTime(pid) : "") + "\nfolder " + folder + "\n";
  for (const std::string& socket : sockets) text += "socket " + socket + "\n";
  // Truncated first so that a shorter rewrite leaves no tail of the old text.
  if (ftruncate(fd_, 0) == 0) {
    bool written = pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    (void)written;
  }
}

void OfficeMark::Remove() {
  if (fd_ < 0) return;
  // Unlinked before closing, so the name never stands with its lock released.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
}

void SweepDeadOffices(const std::string& place) {
  DIR* dir = opendir(place.c_str());
  if (!dir) return;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!IsMarkName(name)) continue;
    std::string path = place + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A held lock: its program still runs.
    struct stat st;
    // Skipped too unless it is a regular file of this user's; past this point this process holds
    // its lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
      close(fd);
      continue;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536) text.append(buffer, got);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (StartsWith(line, "pid ")) {
        std::istringstream fields(line.substr(4));
        int pid = 0;
        std::string started;
        // Only the very process the mark names: its id may have been reused.
        if (fields >> pid >> started && pid > 1 && StartTime(pid) == started) {
          // pid > 1 keeps 0, 1 and negative ids out of kill, where they would reach whole groups
          // or every process; the group of that id is killed, then the process itself.
          kill(-pid, SIGKILL);
          kill(pid, SIGKILL);
        }
      } else if (StartsWith(line, "socket ")) {
        std::string socket = line.substr(7);
        // A socket named in the mark is removed only when it lies directly in a pipe folder under
        // this user's prefix.
        if (IsOwnPipePath(socket)) RemoveOwnSocket(socket);
      }
    }
    unlink(path.c_str());
    close(fd);
    found = true;
  }
  closedir(dir);
  // The dead office's private folder (its profile copy and its locks) too.
  if (found) common::RemoveDeadTemporaryFolders(place);
}

}  // namespace clover
