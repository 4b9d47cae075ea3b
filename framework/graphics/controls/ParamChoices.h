#pragma once
#include <string>
#include <vector>

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{
// One value a stepped parameter can take, with its text and normalised value.
struct ParamChoice
{
  std::string text;
  double normalized = 0.0;
};

// The values of an enumerated or stepped parameter in order: its display texts, or
// every step when it has none (at most 256). Empty for continuous parameters.
std::vector<ParamChoice> ParamChoices(const IParam& param);
// The choice closest to a normalised value; -1 when there are none.
int ClosestChoice(const std::vector<ParamChoice>& choices, double normalized);
} // namespace iplug::igraphics
