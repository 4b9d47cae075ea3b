/*
 * Turns a parameter into a list of selectable values and finds the entry nearest a normalised
 * position. Display texts take priority unless the parameter is a double; otherwise the steps are
 * counted out from the minimum.
 */
#include "framework/graphics/controls/ParamChoices.h"

#include <cmath>

#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
namespace
{
constexpr int kMaxSteps = 256;
}

std::vector<ParamChoice> ParamChoices(const IParam& param)
{
  std::vector<ParamChoice> choices;
  if (param.NDisplayTexts() > 0 && param.Type() != IParam::kTypeDouble)
  {
    for (int i = 0; i < param.NDisplayTexts(); ++i)
    {
      double value = 0.0;
      const char* text = param.GetDisplayTextAtIdx(i, &value);
      choices.push_back({text ? text : "", param.ToNormalized(value)});
    }
    return choices;
  }
  if (!param.GetStepped() || !(param.GetStep() > 0.0)) return choices;
  // Adding 0.5 before the floor rounds to the nearest count, so a quotient just below 10 still
  // gives 10 steps.
  const double steps = std::floor(param.GetRange() / param.GetStep() + 0.5);
  // There is one more choice than steps, so 255 steps give the full 256 choices.
  if (steps < 1.0 || steps >= kMaxSteps) return choices;
  for (int i = 0; i <= static_cast<int>(steps); ++i)
  {
    const double value = param.GetMin() + param.GetStep() * i;
    std::string text;
    param.GetDisplay(value, false, text);
    choices.push_back({text, param.ToNormalized(value)});
  }
  return choices;
}

int ClosestChoice(const std::vector<ParamChoice>& choices, double normalized)
{
  int best = -1;
  double bestDistance = 0.0;
  for (int i = 0; i < static_cast<int>(choices.size()); ++i)
  {
    const double d = std::fabs(choices[static_cast<size_t>(i)].normalized - normalized);
    // The strict comparison keeps the earlier choice on a tie.
    if (best < 0 || d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}
} // namespace iplug::igraphics
