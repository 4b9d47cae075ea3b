#pragma once
#include <cstdint>

namespace iplug
{
// Sample type of the plug-in's audio buffers (same alias as the plug-in layer's).
using sample = double;

// What the voice allocator tells one voice about the note it plays. The allocator
// writes these before it calls Trigger and whenever a controller of the note moves;
// the voice reads them while it renders.
struct VoiceInputs
{
  // Pitch of the note in octaves relative to the tuning reference (A at the
  // reference frequency is 0), from the key-to-pitch function.
  double pitch = 0.0;
  // Pitch bend in octaves: wheel position (-1..1) times the channel's bend range / 12,
  // plus the zone master channel's bend in MPE mode.
  double pitchBend = 0.0;
  // The same bend in two parts, for voices that scale the wheel themselves: the wheel
  // position (-1..1) of the channel whose range the plug-in owns (every channel outside
  // MPE, the zone's master channel in MPE), and the bend of an MPE member channel in
  // octaves with that channel's range (0 for other channels).
  double wheel = 0.0;
  double memberBend = 0.0;
  // Per-note expressions (INoteExpression), back to neutral at every trigger.
  double noteTuning = 0.0; // semitones
  double noteVolume = 1.0; // gain
  double notePan = 0.5;    // 0 left .. 1 right
  // 0..1: channel pressure of the note's channel, or polyphonic pressure of its key.
  double pressure = 0.0;
  // 0..1: controller 74 of the note's channel (MPE "slide"); 0 until one arrives.
  double timbre = 0.0;
  // Note-on velocity 0..1.
  double velocity = 0.0;
  int key = -1;
  int channel = 0;
  // True while the key, or the sustain pedal, holds the note.
  bool gate = false;
};
} // namespace iplug
