/*
 * Runs a program without a shell, feeds its standard input, collects its standard output and
 * reports how it ended. RunSubprocess makes the pipes, describes the child's descriptors, folder
 * and signals to posix_spawnp, closes its own copies of the child's pipe ends, then lets PumpPipes
 * serve both directions before it waits for the child. Pipe ends and spawn settings belong to
 * scoped objects, so early returns release them. The caller's results are written only after a
 * normal exit or a failed start that maps to a shell exit code.
 */
#include "platform/linux/CommandRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/plug/ProgramSearch.h"

extern char** environ;

namespace
{
// Sole owner of one descriptor, with -1 meaning none. Copying is disabled because two owners would
// close the same number twice, and the second close could hit a descriptor opened since.
class FileDescriptor
{
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return mFd; }
  bool IsOpen() const { return mFd >= 0; }
  void Reset(int fd)
  {
    Close();
    mFd = fd;
  }
  void Close()
  {
    if (mFd >= 0) close(mFd);
    mFd = -1;
  }

private:
  int mFd = -1;
};

bool MakePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
  int fds[2];
  // Close-on-exec keeps these ends out of programs that other threads start meanwhile; the copies
  // dup2 makes in the child do not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return true;
}

// Writing to a child that already exited must not kill the host: SIGPIPE is blocked for
// this thread around the write and a signal the write raised is taken back out.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size)
{
  sigset_t pipeOnly, previousMask, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigemptyset(&pending);
  sigpending(&pending);
  // Pending standard signals do not queue, so a SIGPIPE that was already waiting cannot be told
  // from one raised here and is left for its owner.
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previousMask);
  const ssize_t written = write(fd, data, size);
  // Saved because the calls below may change errno, which PumpPipes reads to tell a retry from a
  // closed pipe.
  const int writeError = errno;
  if (written < 0 && writeError == EPIPE && !alreadyPending)
  {
    const timespec noWait{};
    // The zero timeout takes the signal without waiting; only an interruption repeats the call.
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR)
    {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = writeError;
  return written;
}

bool IsEnterableFolder(const std::string& folder)
{
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), X_OK) == 0;
}

// Exit code a shell would give for a program it could not start; 0 when the error is not
// about the program itself.
int ExitCodeForSpawnError(int error)
{
  switch (error)
  {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return 127;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR: return 126;
    default: return 0;
  }
}

// Pairs init with destroy for both spawn objects, so each return path of RunSubprocess frees them.
class SpawnSetup
{
public:
  SpawnSetup()
  {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup()
  {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Moves the output into `output` and the input out of `input` until both pipes are done.
void PumpPipes(FileDescriptor& outputRead, FileDescriptor& inputWrite, std::string_view input, std::string& output)
{
  // With a blocking descriptor, a write larger than the free pipe space would stall here while the
  // child stalls on its own full output pipe, and neither would move again.
  if (inputWrite.IsOpen()) fcntl(inputWrite.Get(), F_SETFL, fcntl(inputWrite.Get(), F_GETFL) | O_NONBLOCK);

  size_t inputSent = 0;
  if (inputWrite.IsOpen() && input.empty()) inputWrite.Close();

  char chunk[4096];
  while (outputRead.IsOpen() || inputWrite.IsOpen())
  {
    pollfd watched[2];
    nfds_t count = 0;
    // A closed pipe is left out of the set, so the array holds one or two entries and the loop
    // below identifies them by descriptor, not by index.
    if (outputRead.IsOpen()) watched[count++] = {outputRead.Get(), POLLIN, 0};
    if (inputWrite.IsOpen()) watched[count++] = {inputWrite.Get(), POLLOUT, 0};

    if (poll(watched, count, -1) < 0)
    {
      if (errno == EINTR) continue;
      break;
    }

    for (nfds_t i = 0; i < count; ++i)
    {
      // Any event leads to a read or write, hang-ups and errors included: the call itself then
      // reports end of file or the error that closes the pipe.
      if (watched[i].revents == 0) continue;
      if (watched[i].fd == outputRead.Get())
      {
        const ssize_t got = read(outputRead.Get(), chunk, sizeof(chunk));
        if (got > 0)
          output.append(chunk, static_cast<size_t>(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
          outputRead.Close();
      }
      else
      {
        const ssize_t sent = WriteWithoutSigpipe(inputWrite.Get(), input.data() + inputSent, input.size() - inputSent);
        if (sent > 0)
          inputSent += static_cast<size_t>(sent);
        else if (sent < 0 && errno != EINTR && errno != EAGAIN)
          inputWrite.Close(); // the child stopped reading; the rest is dropped
        // Closing is what gives the child its end of file; a program that reads until then would
        // otherwise never finish.
        if (inputSent == input.size()) inputWrite.Close();
      }
    }
  }
  // Leaves no descriptor behind on the way out of an unexpected poll failure.
  outputRead.Close();
  inputWrite.Close();
}
} // namespace

int RunSubprocess(const SubprocessRequest& request, std::string& output, int* exitCode)
{
  if (request.argv.empty() || request.argv[0].empty()) return kRunNoProcess;

  FileDescriptor outputRead, outputWrite, inputRead, inputWrite;
  if (request.captureOutput && !MakePipe(outputRead, outputWrite)) return kRunNoOutputPipe;
  if (!request.input.empty() && !MakePipe(inputRead, inputWrite)) return kRunNoInputPipe;

  SpawnSetup setup;
  // File actions run in the child in the order added, so the standard streams are set up before
  // the pipe originals are closed, and the folder change comes last.
  if (inputRead.IsOpen())
    posix_spawn_file_actions_adddup2(&setup.actions, inputRead.Get(), STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputWrite.IsOpen())
    posix_spawn_file_actions_adddup2(&setup.actions, outputWrite.Get(), STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Host descriptors opened without close-on-exec stay out of the desktop programs.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!request.workingFolder.empty() && IsEnterableFolder(request.workingFolder))
    posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingFolder.c_str());

  // The child starts with default signal handling and nothing blocked, whatever the host set.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  // The system does not allow the handling of these two signals to be changed.
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The pointers borrow the strings of request.argv, which must stay unchanged until the spawn
  // returns. The list needs its closing null, hence the extra element.
  std::vector<char*> arguments;
  arguments.reserve(request.argv.size() + 1);
  for (const std::string& argument : request.argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  pid_t child = -1;
  const int spawnError =
    posix_spawnp(&child, arguments[0], &setup.actions, &setup.attributes, arguments.data(), environ);
  if (spawnError != 0)
  {
    // A missing program gives ENOENT, hence exit code 127 and kRunOk; an error such as ENOMEM maps
    // to 0 and becomes kRunNoProcess.
    const int missingProgramCode = ExitCodeForSpawnError(spawnError);
    if (missingProgramCode == 0) return kRunNoProcess;
    if (exitCode) *exitCode = missingProgramCode;
    return kRunOk;
  }

  // While this process held its own copy of the output's write end, PumpPipes would never see end
  // of file. Likewise, an open input read end would hide that the child stopped reading.
  inputRead.Close();
  outputWrite.Close();

  // Collected apart so that a failed wait or a killed child leaves the caller's string untouched.
  std::string captured;
  PumpPipes(outputRead, inputWrite, request.input, captured);

  int status = 0;
  pid_t waited;
  do waited = waitpid(child, &status, 0);
  while (waited < 0 && errno == EINTR);
  if (waited != child) return kRunWaitFailed;
  if (!WIFEXITED(status)) return kRunKilledBySignal;

  output += captured;
  if (exitCode) *exitCode = WEXITSTATUS(status);
  return kRunOk;
}

bool ProgramIsInstalled(const std::string& name) { return !FindProgramOnPath(name).empty(); }
