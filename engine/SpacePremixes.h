#pragma once
#include <array>
#include <cmath>
#include <memory>

#include "engine/EngineShared.h"
#include "engine/SpacePremix.h"
#include "engine/TablePublisher.h"

// Each oscillator's premix, rebuilt off the audio thread when its table or
// its A/B or AB/C values change, and handed to the voices like the tables:
// the audio thread only loads the pointer, and a replaced premix goes once
// no audio call can hold it. Writers (Update, Collect) run one at a time.
class SpacePremixes
{
public:
  explicit SpacePremixes(const AudioCallGate& gate)
  {
    for (auto& p : mPublishers) p = std::make_unique<TablePublisher<SpacePremix>>(gate);
  }

  // The table osc plays (null: none, or not in Space mode) and its engine values.
  void Update(int osc, const SpaceTableView* table, double ab, double mix, double cosPhase)
  {
    if (osc < 0 || osc >= kNumOscs) return;
    TablePublisher<SpacePremix>& publisher = *mPublishers[size_t(osc)];
    const float abLane = spacepremix::LaneValue(ab), mixLane = spacepremix::LaneValue(mix);
    const float cosPhaseLane = spacepremix::CosPhaseLane(cosPhase);
    const bool usable = table && table->frames >= 1 && table->arr[0] && !std::isnan(abLane) && !std::isnan(mixLane) &&
                        std::isfinite(cosPhaseLane);
    const SpacePremix* latest = publisher.Latest();
    if (!usable)
    {
      if (latest) publisher.Publish(nullptr);
    }
    else if (!latest || !spacepremix::Matches(*latest, *table, abLane, mixLane, cosPhaseLane))
      publisher.Publish(spacepremix::Build(*table, abLane, mixLane, cosPhaseLane));
    publisher.Collect();
  }

  void Collect()
  {
    for (auto& p : mPublishers) p->Collect();
  }

  // Audio thread, inside a call.
  const SpacePremix* Current(int osc) const { return mPublishers[size_t(osc)]->Current(); }
  // Writer side.
  const SpacePremix* Latest(int osc) const { return mPublishers[size_t(osc)]->Latest(); }
  size_t RetiredCount(int osc) const { return mPublishers[size_t(osc)]->RetiredCount(); }

private:
  std::array<std::unique_ptr<TablePublisher<SpacePremix>>, kNumOscs> mPublishers;
};
