#include "framework/plug/FileManagerReveal.h"

namespace
{
// A string literal in GLib's text format for variants: the path may hold quotes or
// backslashes, which must stay part of the path.
std::string GVariantQuoted(const std::string& text)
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

std::vector<std::string> FileManagerShowItemsArgs(const std::string& path)
{
  std::string items("[");
  items.append(GVariantQuoted("file://" + path)).append("]");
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
