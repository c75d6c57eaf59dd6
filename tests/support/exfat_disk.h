// A real exFAT disk for a test: an image file, formatted with mkfs.exfat and
// mounted through FUSE (mount.exfat-fuse, through a loop device when run as
// root, which the driver asks for), unmounted and removed when it ends.
#ifndef TESTS_SUPPORT_EXFAT_DISK_H
#define TESTS_SUPPORT_EXFAT_DISK_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_folder.h"

class ExfatDisk {
 public:
  // Whether this machine can mount through FUSE at all.
  static bool FuseAvailable() { return access("/dev/fuse", R_OK | W_OK) == 0; }

  // Mounts a new disk of `megabytes`; error() says what failed.
  explicit ExfatDisk(int megabytes = 64) {
    const std::string image = root_ / "disk.img";
    mount_ = root_ / "mnt";
    if (mkdir(mount_.c_str(), 0755) != 0) {
      error_ = "cannot make the mount point";
      return;
    }
    if (truncate(image.c_str(), 0) != 0) {
      int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
    if (truncate(image.c_str(), static_cast<off_t>(megabytes) << 20) != 0) {
      error_ = "cannot make the image";
      return;
    }
    if (Run({"mkfs.exfat", image}) != 0) {
      error_ = "mkfs.exfat failed (is exfatprogs installed?)";
      return;
    }
    std::string device = image;
    if (geteuid() == 0) {
      if (Run({"losetup", "-f", "--show", image}, &loop_) != 0 || loop_.empty()) {
        error_ = "losetup found no free loop device";
        loop_.clear();
        return;
      }
      device = loop_;
    }
    if (Run({"mount.exfat-fuse", "-o", "noatime", device, mount_}) != 0) {
      error_ = "mount.exfat-fuse failed (is exfat-fuse installed?)";
      return;
    }
    mounted_ = true;
  }
  ~ExfatDisk() {
    if (mounted_) {
      // Everything made on it goes first, so nothing keeps it busy.
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(mount_, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
      // A file the driver still has open keeps the disk busy a moment: it is
      // then detached at once and let go when it is free.
      if (Run({"umount", mount_}) != 0 && Run({"fusermount3", "-u", mount_}) != 0) {
        if (Run({"umount", "-l", mount_}) != 0) Run({"fusermount3", "-u", "-z", mount_});
      }
    }
    if (!loop_.empty()) Run({"losetup", "-d", loop_});
  }
  ExfatDisk(const ExfatDisk&) = delete;
  ExfatDisk& operator=(const ExfatDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return mount_; }
  std::string operator/(const std::string& name) const { return mount_ + "/" + name; }

 private:
  // A program's exit (no shell); its first line of output in *line.
  static int Run(const std::vector<std::string>& argv, std::string* line = nullptr) {
    int out[2];
    if (pipe(out) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(out[0]);
      // The driver runs on after the mount: it must not hold the pipe.
      if (!line) dup2(null, 1);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char block[256];
    ssize_t got;
    if (line)
      while ((got = read(out[0], block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (line) *line = text.substr(0, text.find('\n'));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder root_;
  std::string mount_, loop_, error_;
  bool mounted_ = false;
};

#endif
