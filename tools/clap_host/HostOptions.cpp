/*
 * Parses the command line in one pass from left to right, converting and range-checking values as
 * it meets them. The first problem sets the error text and ends the parse, so the options may then
 * be partly filled. What depends on several flags, namely a mode being given and an output path
 * for rendering, is checked after the loop, so flags may come in any order.
 */
#include "tools/clap_host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace
{

bool ParseDouble(std::string_view text, double& out)
{
  if (text.empty()) return false;
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // The number has to use up the whole text, so "48k" fails. Text such as "inf" or "nan", and
  // values that overflow to infinity, are refused as well.
  if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseU32(std::string_view text, uint32_t& out)
{
  const char* end = text.data() + text.size();
  // Unlike strtod this takes no leading space or sign, so "-1" and "+5" fail, as does a value
  // beyond 32 bits.
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseParam(std::string_view text, ParamSetting& out)
{
  // The first equals sign splits the pair: "7=0.5" gives id 7 and value 0.5, while "7=" fails on
  // the empty number.
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  return ParseU32(text.substr(0, eq), out.id) && ParseDouble(text.substr(eq + 1), out.value);
}

} // namespace

const char* HostUsage()
{
  return "usage:\n"
         "  zen-clap-host --info PLUGIN.clap [--id PLUGIN_ID]\n"
         "  zen-clap-host --render PLUGIN.clap --out FILE.wav [--midi FILE.mid] [--rate 48000]\n"
         "                [--block 512] [--seconds N] [--param id=value ...] [--id PLUGIN_ID]\n"
         "  zen-clap-host --check PLUGIN.clap [--id PLUGIN_ID]\n";
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
  // Going back to the defaults keeps settings of an earlier parse out of this one.
  options = HostOptions();
  // Takes the index by reference, so the loop continues after the value.
  auto need = [&](int& i, std::string_view flag) -> const char* {
    if (i + 1 >= argc)
    {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    const char* value = nullptr;
    if (arg == "--info" || arg == "--render" || arg == "--check")
    {
      // The mode also serves as the mark that one was given, so repeating the same mode flag is
      // refused too.
      if (options.mode != HostOptions::Mode::None)
      {
        error = "only one of --info, --render and --check";
        return false;
      }
      options.mode = arg == "--info"     ? HostOptions::Mode::Info
                     : arg == "--render" ? HostOptions::Mode::Render
                                         : HostOptions::Mode::Check;
      if (!(value = need(i, arg))) return false;
      options.pluginPath = value;
    }
    else if (arg == "--id")
    {
      if (!(value = need(i, arg))) return false;
      options.pluginId = value;
    }
    else if (arg == "--out")
    {
      if (!(value = need(i, arg))) return false;
      options.outPath = value;
    }
    else if (arg == "--midi")
    {
      if (!(value = need(i, arg))) return false;
      options.midiPath = value;
    }
    else if (arg == "--rate")
    {
      if (!(value = need(i, arg))) return false;
      // ParseDouble has already refused NaN, which would slip through both range comparisons.
      if (!ParseDouble(value, options.sampleRate) || options.sampleRate < 1000.0 || options.sampleRate > 1536000.0)
      {
        error = "--rate must be a sample rate between 1000 and 1536000";
        return false;
      }
    }
    else if (arg == "--block")
    {
      if (!(value = need(i, arg))) return false;
      if (!ParseU32(value, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
      {
        error = "--block must be between 1 and 65536";
        return false;
      }
    }
    else if (arg == "--seconds")
    {
      if (!(value = need(i, arg))) return false;
      if (!ParseDouble(value, options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
      {
        error = "--seconds must be above 0 and at most 3600";
        return false;
      }
    }
    else if (arg == "--param")
    {
      // One or more id=value pairs follow.
      int taken = 0;
      // Stops before the next argument that starts with two dashes and leaves it to the outer
      // loop. In "--param 1=0.5 2=-3 --rate 44100" two settings are stored, then --rate is read as
      // a flag.
      while (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--")
      {
        ParamSetting p;
        if (!ParseParam(argv[++i], p))
        {
          error = std::string("--param expects id=value, got ") + argv[i];
          return false;
        }
        options.params.push_back(p);
        ++taken;
      }
      // Happens when --param comes last or another flag follows it directly.
      if (taken == 0)
      {
        error = "--param needs id=value";
        return false;
      }
    }
    else
    {
      error = "unknown argument " + std::string(arg);
      return false;
    }
  }
  if (options.mode == HostOptions::Mode::None)
  {
    error = "one of --info, --render or --check is needed";
    return false;
  }
  // The other two modes do not ask for an output path.
  if (options.mode == HostOptions::Mode::Render && options.outPath.empty())
  {
    error = "--render needs --out FILE.wav";
    return false;
  }
  return true;
}
