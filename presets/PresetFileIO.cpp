/*
 * Reads whole files into memory up to a size cap, and writes files through a temporary one that is
 * renamed into place. The reader opens the path, checks the type on the open descriptor and then
 * loops until end of file or the cap. The writer creates, fills, flushes, closes and renames in
 * that order, and removes the temporary when a step fails. Both keep the descriptor in an owner
 * that closes it on every return path.
 */
#include "presets/PresetFileIO.h"

#include <cstring>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Sole owner of a descriptor: with two owners the second close could hit an unrelated file that
// had since been given the same number.
class FileDescriptor
{
public:
  explicit FileDescriptor(int fd) : mFd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor()
  {
    if (mFd >= 0) ::close(mFd);
  }
  int Get() const { return mFd; }
  // Closes now so the caller can see a failed close (the last chance for a write error).
  bool Close()
  {
    const int fd = mFd;
    // Cleared before closing, so the destructor does not close again even when close reports an
    // error.
    mFd = -1;
    return ::close(fd) == 0;
  }

private:
  int mFd;
};

bool WriteAll(int fd, std::string_view data)
{
  // write may take fewer bytes than offered, so the view shrinks by what was taken until nothing
  // is left.
  while (!data.empty())
  {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0)
    {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A short hidden name in the target's folder: the rename must stay inside one file
// system, and a long preset name plus a suffix could pass the name-length limit.
std::string TemporaryPathFor(const std::string& path)
{
  static std::atomic<unsigned> sCounter{0};
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return folder + ".zentmp-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter.fetch_add(1));
}
} // namespace

bool ZentarilReadRegularFile(const char* path, size_t maxBytes, std::string& out, bool* truncated, std::string* why)
{
  out.clear();
  if (truncated) *truncated = false;
  if (path == nullptr || *path == '\0')
  {
    ZentarilSayWhy(why, "no file was given");
    return false;
  }
  // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; the type can then be checked on
  // the descriptor itself.
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0)
  {
    ZentarilSayWhy(why, std::string("it cannot be opened: ") + std::strerror(errno));
    return false;
  }
  struct stat info
  {
  };
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
  {
    ZentarilSayWhy(why, "it is not a regular file");
    return false;
  }
  const size_t expected = static_cast<size_t>(info.st_size);
  out.reserve(expected < maxBytes ? expected : maxBytes);
  char buffer[65536];
  while (out.size() < maxBytes)
  {
    const size_t want = std::min(sizeof(buffer), maxBytes - out.size());
    const ssize_t got = ::read(file.Get(), buffer, want);
    if (got < 0)
    {
      if (errno == EINTR) continue;
      ZentarilSayWhy(why, std::string("it cannot be read: ") + std::strerror(errno));
      out.clear();
      return false;
    }
    if (got == 0) return true;
    out.append(buffer, static_cast<size_t>(got));
  }
  // At the cap: one more byte tells whether the file went on.
  char probe = 0;
  ssize_t more = 0;
  do more = ::read(file.Get(), &probe, 1);
  while (more < 0 && errno == EINTR);
  if (truncated && more > 0) *truncated = true;
  return true;
}

bool ZentarilWriteFileReplacing(const char* path, std::string_view data)
{
  if (path == nullptr || *path == '\0') return false;
  const std::string target(path);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
  {
    temporary = TemporaryPathFor(target);
    // O_EXCL refuses a name that already exists, and EEXIST leads to another try with the next
    // counter value.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  FileDescriptor file(fd);
  bool ok = WriteAll(file.Get(), data);
  // The call stands left of && so that it runs even after a failed write; the rename stands right
  // of it and needs every earlier step to have succeeded.
  ok = ::fsync(file.Get()) == 0 && ok;
  ok = file.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}
