#include "platform.h"

#include <mutex>

namespace os {
namespace {

std::mutex openerLock;
FolderOpener& Opener() {
  static FolderOpener opener;
  return opener;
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
  // The argument is one element of the vector: a path is never read by a shell.
  return StartDetached({"xdg-open", path});
}

}  // namespace os
