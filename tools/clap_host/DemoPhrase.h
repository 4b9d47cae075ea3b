// The built-in phrase played when no MIDI file is given: four bars at 120 bpm,
// held chords under a short melody, about 8 seconds.
#pragma once

#include "tools/clap_host/MidiEvent.h"

MidiSequence DemoPhrase();
