/*
 * Builds zenity command lines, runs them and translates exit codes and printed text into dialog
 * results. Each prompt follows the same path: an Args function makes the argument vector,
 * RunDialog runs it and blocks until it ends, and a parsing step reads the reply. Argument
 * building and reply reading are separate functions that start no process. The file and folder
 * prompts use their string both as the initial selection and as the result, so they build the
 * arguments before clearing it.
 */
#include "platform/linux/DesktopDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/linux/CommandRunner.h"

namespace
{
// Limit in bytes for a whole filter argument, its "--file-filter=" prefix included; longer ones
// are cut.
constexpr size_t kMaxFilterArgument = 255;

struct DialogReply
{
  // True whenever the runner returned kRunOk, which includes a missing program: exitCode is then
  // 127 and the output empty.
  bool ran = false;
  int exitCode = -1;
  std::string output;
};

// Text after the first NUL of a reply is not part of it.
DialogReply RunDialog(std::vector<std::string> argv, std::string workingFolder = {})
{
  DialogReply reply;
  SubprocessRequest request{std::move(argv), {}, true, std::move(workingFolder)};
  reply.ran = RunSubprocess(request, reply.output, &reply.exitCode) == kRunOk;
  // c_str() ends at the first NUL, so strlen gives the length to keep; without a NUL inside, the
  // size does not change.
  reply.output.resize(std::strlen(reply.output.c_str()));
  return reply;
}

std::string WithoutTrailingLineBreaks(std::string text)
{
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

int ClampChannel(int value) { return std::clamp(value, 0, 255); }
} // namespace

// Trailing breaks go first, otherwise the last line would be empty: "note\n/tmp/a.syx\n" becomes
// "/tmp/a.syx". A reply without a break is returned whole.
std::string DesktopLastLine(std::string reply)
{
  reply = WithoutTrailingLineBreaks(std::move(reply));
  const size_t lastBreak = reply.rfind('\n');
  return lastBreak == std::string::npos ? reply : reply.substr(lastBreak + 1);
}

// Saving "a.syx" with start folder "/tmp/" gives "--filename=/tmp/a.syx". With no file name the
// argument is "--filename=/tmp/", whose final slash marks it as a folder to open rather than an
// item to select.
std::vector<std::string> DesktopFileDialogArgs(const std::string& fileName, const std::string& startFolder, bool save,
                                               const char* extensionList)
{
  std::vector<std::string> argv{"zenity", "--file-selection"};
  if (save) argv.push_back("--save");
  // A folder given with its trailing slash gets no second one.
  const std::string folder =
    startFolder.size() > 1 && startFolder.back() == '/' ? startFolder.substr(0, startFolder.size() - 1) : startFolder;
  if (!fileName.empty())
  {
    // An absolute file name already says where it is, so the start folder is not put in front of
    // it.
    const bool joinToFolder = !folder.empty() && fileName.front() != '/';
    argv.push_back("--filename=" + (joinToFolder ? folder + "/" + fileName : fileName));
  }
  else if (!folder.empty())
    argv.push_back("--filename=" + (folder == "/" ? folder : folder + "/"));

  if (extensionList && *extensionList)
  {
    const std::string list = extensionList;
    size_t start = 0;
    while (start <= list.size())
    {
      // The end of the list counts as a last comma. For "syx,spc" the pieces are 0 to 3 and 4 to
      // 7; start then becomes 8, past the size of 7, and the loop ends. The first filter reads
      // "syx | *.syx".
      const size_t comma = std::min(list.find(',', start), list.size());
      const std::string extension = list.substr(start, comma - start);
      std::string filter = "--file-filter=" + extension + " | *." + extension;
      if (filter.size() > kMaxFilterArgument) filter.resize(kMaxFilterArgument);
      argv.push_back(std::move(filter));
      start = comma + 1;
    }
  }
  return argv;
}

EDesktopDialogOutcome DesktopPromptForFile(std::string& fileName, const std::string& startFolder, bool save,
                                           const char* extensionList)
{
  // The start folder becomes the dialog's working folder, as "cd folder; zenity ..." would.
  DialogReply reply = RunDialog(DesktopFileDialogArgs(fileName, startFolder, save, extensionList), startFolder);
  // From here on, a failed or cancelled dialog leaves the name empty.
  fileName.clear();
  if (!reply.ran) return EDesktopDialogOutcome::kFailed;
  if (reply.exitCode != 0) return EDesktopDialogOutcome::kCancelled;
  fileName = DesktopLastLine(std::move(reply.output));
  return EDesktopDialogOutcome::kChosen;
}

std::vector<std::string> DesktopFolderDialogArgs(const std::string& folder)
{
  std::vector<std::string> argv{"zenity", "--file-selection", "--directory"};
  if (!folder.empty()) argv.push_back("--filename=" + folder);
  return argv;
}

EDesktopDialogOutcome DesktopPromptForDirectory(std::string& folder)
{
  DialogReply reply = RunDialog(DesktopFolderDialogArgs(folder));
  folder.clear();
  if (!reply.ran) return EDesktopDialogOutcome::kFailed;
  // An empty reply counts as cancelled even with exit code 0, so kChosen comes with text from
  // zenity.
  if (reply.exitCode != 0 || reply.output.empty()) return EDesktopDialogOutcome::kCancelled;
  // Unlike the file prompt, this keeps earlier lines of the reply and drops only the trailing
  // breaks.
  folder = WithoutTrailingLineBreaks(std::move(reply.output));
  return EDesktopDialogOutcome::kChosen;
}

std::vector<std::string> DesktopColorDialogArgs(const DesktopColor& colour, const char* title)
{
  std::vector<std::string> argv{"zenity", "--color-selection"};
  if (title) argv.push_back(std::string("--title=") + title);
  char rgba[96];
  // The channels stay 0 to 255 but alpha is passed as a fraction: 128 becomes 0.501961.
  const float alpha = static_cast<float>(colour.A) / 255.0f;
  std::snprintf(rgba, sizeof(rgba), "--color=rgba(%d,%d,%d,%f)", colour.R, colour.G, colour.B,
                static_cast<double>(alpha));
  argv.push_back(rgba);
  return argv;
}

bool DesktopParseColorReply(const std::string& reply, DesktopColor& colour)
{
  int r = 0, g = 0, b = 0;
  float alpha = 0.0f;
  // The longer prefix is tested first, since a reply starting with "rgba" also starts with "rgb".
  if (reply.rfind("rgba", 0) == 0)
  {
    if (std::sscanf(reply.c_str(), "rgba(%d,%d,%d,%f)", &r, &g, &b, &alpha) != 4) return false;
    // DesktopColor starts with alpha, while the reply ends with it. The cast drops the fraction,
    // so 0.5 gives 127. The colour is assigned only after all four values were read.
    colour = {ClampChannel(static_cast<int>(255.0f * alpha)), ClampChannel(r), ClampChannel(g), ClampChannel(b)};
    return true;
  }
  if (reply.rfind("rgb", 0) == 0)
  {
    if (std::sscanf(reply.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) != 3) return false;
    colour = {255, ClampChannel(r), ClampChannel(g), ClampChannel(b)};
    return true;
  }
  return false;
}

bool DesktopPromptForColor(DesktopColor& colour, const char* title)
{
  // zenity's exit code is not consulted: a cancelled dialog prints nothing.
  const DialogReply reply = RunDialog(DesktopColorDialogArgs(colour, title));
  return reply.ran && DesktopParseColorReply(reply.output, colour);
}

std::vector<std::string> DesktopMessageBoxArgs(const char* text, const char* caption, int type)
{
  std::vector<std::string> argv{"zenity", "--modal", std::string("--title=") + (caption ? caption : ""),
                                std::string("--text=") + (text ? text : "")};
  switch (type)
  {
    case kMsgBoxOK: argv.push_back("--info"); break;
    case kMsgBoxOKCancel: argv.insert(argv.end(), {"--ok-label=Ok", "--cancel-label=Cancel", "--question"}); break;
    // A question dialog has two buttons of its own, so Cancel is added as a third;
    // DesktopMessageBoxResult tells it from No by its printed label.
    case kMsgBoxYesNoCancel: argv.insert(argv.end(), {"--question", "--extra-button=Cancel"}); break;
    case kMsgBoxYesNo: argv.push_back("--question"); break;
    case kMsgBoxRetryCancel:
      argv.insert(argv.end(), {"--ok-label=Retry", "--cancel-label=Cancel", "--question"});
      break;
    default: break;
  }
  return argv;
}

int DesktopMessageBoxResult(int type, int exitCode, const std::string& output)
{
  switch (type)
  {
    // With a single button there is nothing to decide, so the exit code is ignored.
    case kMsgBoxOK: return kMsgBoxResultOK;
    case kMsgBoxOKCancel: return exitCode == 0 ? kMsgBoxResultOK : kMsgBoxResultCancel;
    case kMsgBoxYesNoCancel:
      // The extra button prints its label and ends with code 1, like the no button.
      if (exitCode == 0) return kMsgBoxResultYes;
      // Exit code 1 with no output is No; code 1 with "Cancel" printed, or another nonzero code,
      // is Cancel.
      return exitCode == 1 && output.empty() ? kMsgBoxResultNo : kMsgBoxResultCancel;
    case kMsgBoxYesNo: return exitCode == 0 ? kMsgBoxResultYes : kMsgBoxResultNo;
    case kMsgBoxRetryCancel: return exitCode == 0 ? kMsgBoxResultRetry : kMsgBoxResultCancel;
    default: return kMsgBoxNoResult;
  }
}

int DesktopShowMessageBox(const char* text, const char* caption, int type)
{
  const DialogReply reply = RunDialog(DesktopMessageBoxArgs(text, caption, type));
  return reply.ran ? DesktopMessageBoxResult(type, reply.exitCode, reply.output) : kMsgBoxNoResult;
}
