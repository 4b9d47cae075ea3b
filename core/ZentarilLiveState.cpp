/*
 * Gives a live state its starting values in two steps. The constructor fills the members from the
 * handle tables or from constants, since they carry no initialisers of their own. SetInitialRoutes
 * then replaces part of the neutral routing, so calling it later overwrites edits to those routes.
 */
#include "core/ZentarilLiveState.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr float kStageHandleInit[ZentarilLiveState::kStageHandles] = {0.25f, 0.25f, 0.75f, 0.75f,
                                                                      0.1f,  0.1f,  0.9f,  0.9f};
constexpr float kDecayHandleInit[ZentarilLiveState::kDecayHandles] = {1.0f,  0.5f, 0.5f,  -0.1f, 0.1f, 0.1f,
                                                                      -0.1f, 0.2f, -0.2f, -0.2f, 0.2f, 0.01f};
constexpr float kTableHandleInit[ZentarilLiveState::kTableHandles] = {
  0.25f,   1.0f,   0.5f,    0.75f,   -1.0f,   0.0833f, 0.524f,  0.1667f, 1.0f,    0.3333f, 1.0f,
  0.4167f, 0.524f, 0.5833f, -0.524f, 0.6667f, -1.0f,   0.8333f, -1.0f,   0.9167f, -0.524f};
constexpr float kKlsHandleInit[ZentarilLiveState::kKlsHandles] = {0.5f, 0.5f,  0.5f, 0.2f, 0.5f, 0.35f,
                                                                  0.5f, 0.65f, 0.5f, 0.8f, 0.5f};
} // namespace

ZentarilLiveState::ZentarilLiveState()
{
  for (auto& row : ampMode) std::fill(std::begin(row), std::end(row), uint8_t{0});
  // Scale code 1 means x1; a zero fill here would start each cell at x0.1.
  for (auto& row : phaseScale) std::fill(std::begin(row), std::end(row), uint8_t{1});
  std::fill(std::begin(cosineFlip), std::end(cosineFlip), uint8_t{0});
  std::fill(std::begin(cosineMod), std::end(cosineMod), uint8_t{0});
  std::fill(std::begin(showTable), std::end(showTable), uint8_t{0});

  for (auto& osc : oscEnvHandles)
    for (auto& stage : osc) std::copy(std::begin(kStageHandleInit), std::end(kStageHandleInit), stage);
  for (auto& stage : monoEnvHandles) std::copy(std::begin(kStageHandleInit), std::end(kStageHandleInit), stage);
  for (auto& osc : oscDecayHandles) std::copy(std::begin(kDecayHandleInit), std::end(kDecayHandleInit), osc);
  std::fill(std::begin(oscAttackHiVel), std::end(oscAttackHiVel), 0.0f);
  spdAttackHiVel = 0.0f;
  for (auto& osc : oscTableHandles) std::copy(std::begin(kTableHandleInit), std::end(kTableHandleInit), osc);
  for (int k = 0; k < kOscs; ++k)
  {
    // Ten evenly spaced positions from 0 to 1: index 3 gives 0.333 and index 9 gives 1.
    for (int i = 0; i < 10; ++i) morphFirst[k][i] = morphLast[k][i] = static_cast<float>(i) / 9.0f;
    // The eleventh element is the roundness, so it stays out of the spacing.
    morphFirst[k][10] = morphLast[k][10] = 0.0f;
  }
  for (auto& osc : oscKlsHandles) std::copy(std::begin(kKlsHandleInit), std::end(kKlsHandleInit), osc);

  for (ModRoute& r : modRouting) r = ModRoute{1, 0, 0};
  std::fill(std::begin(stripModScale), std::end(stripModScale), 50.0);
  std::fill(std::begin(oscStripMute), std::end(oscStripMute), uint8_t{0});
  // Controller 0 is a valid number, so -1 stands for no controller.
  std::fill(std::begin(userCC), std::end(userCC), -1);
}

void ZentarilLiveState::SetInitialRoutes()
{
  // Covers routes 40 to 46; route 47, kResoFbDynRoute, keeps the constructor's value.
  for (int r = kFirstStripRoute; r < kFirstStripRoute + kStrips; ++r) modRouting[r] = ModRoute{0, 0, 0};
  for (int k = 0; k < kOscs; ++k)
  {
    // Routes step by six per oscillator: k = 0 sets routes 4 and 5, k = 5 sets 34 and 35, below
    // the strip routes.
    modRouting[6 * k + 4] = ModRoute{1, static_cast<uint8_t>(k + 1), 0};
    modRouting[6 * k + 5] = ModRoute{1, static_cast<uint8_t>(k + 1), 0};
  }
}
