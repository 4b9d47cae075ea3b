#include "platform/linux/DesktopServices.h"

#include "platform/linux/CommandRunner.h"

namespace
{
// A string literal in GLib's text format for variants: the path may hold quotes or
// backslashes, which must stay part of the path.
std::string GVariantQuoted(std::string_view text)
{
  std::string quoted = "\"";
  for (const char c : text)
  {
    switch (c)
    {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted += c; break;
    }
  }
  quoted += '"';
  return quoted;
}
} // namespace

bool DesktopCopyToClipboard(std::string_view text)
{
  SubprocessRequest request{{"xclip", "-i", "-selection", "c"}, text, false, {}};
  std::string ignored;
  int exitCode = 0;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk;
}

bool DesktopPasteFromClipboard(std::vector<unsigned char>& buffer)
{
  SubprocessRequest request{{"xclip", "-o", "-selection", "c"}, {}, true, {}};
  std::string output;
  int exitCode = -1;
  if (RunSubprocess(request, output, &exitCode) != kRunOk) return false;
  buffer.assign(output.begin(), output.end());
  return exitCode == 0;
}

std::vector<std::string> DesktopOpenURLArgs(const char* url) { return {"xdg-open", url ? url : ""}; }

bool DesktopOpenURL(const char* url)
{
  if (!url) return false;
  SubprocessRequest request{DesktopOpenURLArgs(url), {}, false, {}};
  std::string ignored;
  int exitCode = -1;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk && exitCode == 0;
}

std::vector<std::string> DesktopRevealPathArgs(const char* path)
{
  const std::string uri = std::string("file://") + (path ? path : "");
  std::string items("[");
  items.append(GVariantQuoted(uri)).append("]");
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.FileManager1",
          "--object-path",
          "/org/freedesktop/FileManager1",
          "--method",
          "org.freedesktop.FileManager1.ShowItems",
          items,
          ""};
}

bool DesktopRevealPath(const char* path)
{
  if (!path) return false;
  SubprocessRequest request{DesktopRevealPathArgs(path), {}, false, {}};
  std::string ignored;
  int exitCode = 0;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk;
}
