// The sockets an office process of ours makes in /tmp (its pipes), found
// and removed only by the names we gave it; and the marks that let the next
// start of the program end what a killed one left.
#ifndef CLOVER_OFFICE_PIPES_H
#define CLOVER_OFFICE_PIPES_H

#include <string>
#include <vector>

namespace clover {

// The folder the office's pipe library puts its sockets in: /tmp, or
// /var/tmp where /tmp cannot be written (as the bridge looks).
std::string PipeFolder();

// The socket of the office's UNO pipe `name`.
std::string PipeSocket(const std::string& name);

// The socket of the office's single-instance pipe for the profile at
// `profileUrl` (the office names it by the MD5 of the URL's UTF-16 text).
std::string InstancePipeSocket(const std::string& profileUrl);

// Removes `path` when it is a socket of this user's (never anything else,
// nor another user's); true when nothing of ours stays there.
bool RemoveOwnSocket(const std::string& path);

// 32 hex digits from the one random-name maker.
std::string RandomHex();

// The hex of the MD5 of `bytes`, each byte without a leading zero (the
// office's form).
std::string OfficeMd5Hex(const std::string& bytes);

// The running office's marks: a locked file in `place`, named by us at
// random, naming the office's process (with its start time), its private
// folder and its sockets. Removed with the office; a mark whose lock is free
// belongs to a program that died, and SweepDeadOffices ends what it names.
class OfficeMark {
 public:
  OfficeMark() = default;
  ~OfficeMark();
  OfficeMark(const OfficeMark&) = delete;
  OfficeMark& operator=(const OfficeMark&) = delete;

  bool Make(const std::string& place);
  // Rewrites the mark: the office's process, its folder and sockets.
  void Write(int pid, const std::string& folder, const std::vector<std::string>& sockets);
  void Remove();

 private:
  int fd_ = -1;
  std::string path_;
};

// Ends what the dead programs' marks in `place` name: kills an office that
// still runs as the same process, removes its sockets, and the mark.
void SweepDeadOffices(const std::string& place);

}  // namespace clover

#endif
