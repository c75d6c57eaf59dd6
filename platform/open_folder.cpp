#include "platform.h"

#include <mutex>

namespace os {
namespace {

std::mutex openerLock;
FolderOpener& Opener() {
  static FolderOpener opener;
  return opener;
}

// The desktop's opener shows a folder or a web page; a missing one is told
// apart before anything is started.
bool OpenWithDesktop(const std::string& target) {
  if (FindProgram("xdg-open").empty()) return false;
  // The argument is one element of the vector: it is never read by a shell.
  return StartDetached({"xdg-open", target});
}

}  // namespace

FolderOpener SetFolderOpener(FolderOpener opener) {
  std::lock_guard<std::mutex> hold(openerLock);
  FolderOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

bool OpenFolder(const std::string& path) {
  FolderOpener opener;
  {
    std::lock_guard<std::mutex> hold(openerLock);
    opener = Opener();
  }
  if (opener) return opener(path);
  return OpenWithDesktop(path);
}

bool OpenUrl(const std::string& url) { return OpenWithDesktop(url); }

}  // namespace os
