/*
 * Opens a path, keeps the descriptor only when it belongs to a regular file, and hands out its
 * bytes in sequence until the destructor closes it.
 */
#include "space/SpaceRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SpaceRegularFile::SpaceRegularFile(const char* path)
{
  if (path == nullptr || path[0] == '\0') return;
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  struct stat info
  {
  };
  // The check runs on the open descriptor, not on the path, so the file examined is the very one
  // read later.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    ::close(fd);
    return;
  }
  mFd = fd;
  mSize = uint64_t(info.st_size);
}

SpaceRegularFile::~SpaceRegularFile()
{
  if (mFd >= 0) ::close(mFd);
}

bool SpaceRegularFile::ReadExact(void* data, size_t size)
{
  if (mFd < 0) return false;
  auto* out = static_cast<char*>(data);
  while (size > 0)
  {
    const ssize_t n = ::read(mFd, out, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early. Bytes copied so far stay in the caller's buffer, whose
    // content must not be used after false.
    if (n <= 0) return false;
    out += n;
    size -= size_t(n);
  }
  return true;
}
