/*
 * Hands clipboard, browser and file manager requests to desktop programs through RunSubprocess,
 * each call blocking until its program ends.
 */
#include "platform/linux/DesktopServices.h"

#include "framework/plug/FileManagerReveal.h"
#include "platform/linux/CommandRunner.h"

bool DesktopCopyToClipboard(std::string_view text)
{
  SubprocessRequest request{{"xclip", "-i", "-selection", "c"}, text, false, {}};
  std::string ignored;
  int exitCode = 0;
  // The exit code is not looked at, so true means the run completed, not that the text was
  // accepted.
  return RunSubprocess(request, ignored, &exitCode) == kRunOk;
}

bool DesktopPasteFromClipboard(std::vector<unsigned char>& buffer)
{
  SubprocessRequest request{{"xclip", "-o", "-selection", "c"}, {}, true, {}};
  std::string output;
  int exitCode = -1;
  if (RunSubprocess(request, output, &exitCode) != kRunOk) return false;
  // The buffer is replaced even when xclip ends with an error code; only a runner failure leaves
  // the old content.
  buffer.assign(output.begin(), output.end());
  return exitCode == 0;
}

std::vector<std::string> DesktopOpenURLArgs(const char* url) { return {"xdg-open", url ? url : ""}; }

bool DesktopOpenURL(const char* url)
{
  // Checked here because DesktopOpenURLArgs turns null into an empty argument, which would still
  // start the program.
  if (!url) return false;
  SubprocessRequest request{DesktopOpenURLArgs(url), {}, false, {}};
  std::string ignored;
  int exitCode = -1;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk && exitCode == 0;
}

std::vector<std::string> DesktopRevealPathArgs(const char* path) { return FileManagerShowItemsArgs(path ? path : ""); }

bool DesktopRevealPath(const char* path)
{
  if (!path) return false;
  SubprocessRequest request{DesktopRevealPathArgs(path), {}, false, {}};
  std::string ignored;
  int exitCode = 0;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk;
}
