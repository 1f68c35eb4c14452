#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace lumarc {

namespace fs = std::filesystem;

namespace {

// Candidate names tried for the temporary file before giving up.
constexpr int kTemporaryAttempts = 100;
// Links followed before a chain counts as a loop.
constexpr int kMaxLinkDepth = 40;

[[noreturn]] void Fail(int error) { throw EFileWriteError(std::generic_category().message(error)); }

// Closes the descriptor and removes the temporary file unless released.
struct TTemporary {
  int fd = -1;
  fs::path path;
  ~TTemporary() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

void WriteAll(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += size_t(n);
  }
}

}  // namespace

fs::path ResolveWriteTarget(const fs::path& path) {
  fs::path target = path;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) Fail(ec.value());
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  Fail(ELOOP);
}

void ReplaceFileContents(const fs::path& path, std::span<const uint8_t> data) {
  const fs::path target = ResolveWriteTarget(path);
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
    // A device or pipe cannot be replaced by a rename, nor should it be.
    if (!S_ISREG(existing.st_mode)) throw EFileWriteError("it is not a regular file");
    if (::access(target.c_str(), W_OK) != 0) Fail(errno);
    // Without any write bit the file is read-only even to a user (root)
    // whom access() lets write anything.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw EFileWriteError("the file is read-only");
    mode = existing.st_mode & 07777;
    keep_mode = true;
  } else if (errno != ENOENT) {
    Fail(errno);
  }

  TTemporary temporary;
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < kTemporaryAttempts && temporary.fd < 0; ++attempt) {
    fs::path name = target;
    name += ".~" + std::to_string(pick() % 1000000000) + ".tmp";
    // O_EXCL: never reuse a file that already exists.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temporary.fd = fd;
      temporary.path = name;
    } else if (errno != EEXIST) {
      Fail(errno);
    }
  }
  if (temporary.fd < 0) throw EFileWriteError("no unused temporary file name");

  WriteAll(temporary.fd, data);
  // A new file gets the usual permissions (0666 less the umask).
  if (!keep_mode) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(temporary.fd, mode) != 0) Fail(errno);
  // Flushed before the rename, so a crash cannot leave a short file under
  // the target's name.
  if (::fsync(temporary.fd) != 0) Fail(errno);
  const int fd = temporary.fd;
  temporary.fd = -1;
  if (::close(fd) != 0) Fail(errno);
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) Fail(errno);
  temporary.path.clear();
}

}  // namespace lumarc
