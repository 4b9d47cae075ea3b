/*
 * Writes the phrase in beats and turns each note into a note-on and a note-off timed in seconds.
 * Chords and melody are added one after the other, then merged by time.
 */
#include "tools/clap_host/DemoPhrase.h"

#include <algorithm>

namespace
{

constexpr double kBeat = 0.5; // seconds per beat at 120 bpm

struct Note
{
  double beat;
  double beats;
  uint8_t key;
  uint8_t velocity;
};

// Cmaj7, Am7, Fmaj7, G7: one chord per bar, each released just before the next.
constexpr uint8_t kChords[4][4] = {{48, 55, 59, 64}, {45, 52, 55, 60}, {41, 48, 52, 57}, {43, 50, 53, 59}};

constexpr Note kMelody[] = {
  {0.0, 1.0, 76, 100}, {1.0, 0.5, 74, 90},  {1.5, 0.5, 72, 90},   {2.0, 2.0, 71, 96},  {4.0, 1.0, 72, 100},
  {5.0, 1.0, 76, 92},  {6.0, 1.5, 79, 104}, {7.5, 0.5, 77, 84},   {8.0, 1.0, 76, 100}, {9.0, 0.5, 72, 88},
  {9.5, 0.5, 69, 88},  {10.0, 2.0, 72, 96}, {12.0, 1.0, 74, 100}, {13.0, 1.0, 71, 92}, {14.0, 2.0, 67, 90},
};

void AddNote(MidiSequence& seq, double beat, double beats, uint8_t key, uint8_t velocity)
{
  seq.push_back({beat * kBeat, 0x90, key, velocity});
  // Released 10 ms early so that a repeated key ends before it starts again: key 55 of the first
  // chord stops at 1.99 s, and the second chord strikes it at 2.0 s.
  seq.push_back({(beat + beats) * kBeat - 0.01, 0x80, key, 64});
}

} // namespace

MidiSequence DemoPhrase()
{
  MidiSequence seq;
  for (int bar = 0; bar < 4; ++bar)
  {
    for (uint8_t key : kChords[bar]) AddNote(seq, bar * 4.0, 4.0, key, 72);
  }
  for (const Note& n : kMelody) AddNote(seq, n.beat, n.beats, n.key, n.velocity);
  // Stable, so events at the same time keep their order, chord before melody.
  std::stable_sort(seq.begin(), seq.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.seconds < b.seconds; });
  return seq;
}
