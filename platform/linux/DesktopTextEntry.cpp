/*
 * Shows a zenity entry dialog from a detached thread and passes a confirmed answer on as a task,
 * so the caller never waits for the user.
 */
#include "platform/linux/DesktopTextEntry.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/CommandRunner.h"

namespace
{
constexpr size_t kMaxAnswerBytes = 2047;
}

std::vector<std::string> DesktopTextEntryArgs(const char* paramName, uint32_t windowId, const char* initialText)
{
  return {"zenity",
          "--modal",
          "--entry",
          paramName ? std::string("--title=Edit ") + paramName : "--title=Edit",
          "--attach=" + std::to_string(windowId),
          std::string("--entry-text=") + (initialText ? initialText : "")};
}

bool DesktopBeginTextEntry(std::vector<std::string> argv, std::function<void(const std::string&)> onAnswer)
{
  // Mutable so that the captured arguments and callback can be moved out; the closure therefore
  // runs once.
  auto wait = [argv = std::move(argv), onAnswer = std::move(onAnswer)]() mutable {
    SubprocessRequest request{std::move(argv), {}, true, {}};
    std::string answer;
    int exitCode = -1;
    if (RunSubprocess(request, answer, &exitCode) != kRunOk || exitCode != 0) return;
    // The text ends at its first NUL or after 2047 bytes, whichever comes first, so a very long
    // answer also loses its line feed.
    answer.resize(std::min(std::strlen(answer.c_str()), kMaxAnswerBytes));
    IPlugTaskThread::AddOnce(0, [answer = std::move(answer), onAnswer = std::move(onAnswer)]() { onAnswer(answer); });
  };
  try
  {
    // If no thread can be started, the callback is destroyed with the closure and never called.
    std::thread(std::move(wait)).detach();
    return true;
  }
  catch (const std::system_error&)
  {
    return false;
  }
}
