#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

// The sound's fields that no parameter carries, described once. The live state, the
// preset record, the state chunk, the preset files and the clipboards all walk this one
// list: a new field is a line here and a member in the structs that hold it.

// The state chunk stores the fields in three runs: the root pitch class follows the
// first, the active slot, the slots and the user tuning rows follow the second.
enum class ChunkRun : uint8_t
{
  none,
  first,
  second,
  third
};

// How a preset file holds a field's values.
enum class FileForm : uint8_t
{
  values,         // every value in memory order; bytes keep their low eight bits
  flags,          // bytes, read back as 0 or 1
  decayHandles,   // values; a file with eleven per oscillator takes the last from Sustain
  klsHandles,     // values; files older than the key build them from the Kbd parameters
  morphPositions, // the ten vertex positions of each oscillator
  morphRoundness, // the eleventh point of each oscillator: a second key over the same field
  routes,         // source mask and law of each route
  spaceStacks,    // per oscillator the stack count, then every key image's fields
};

// What a preset reader does with a missing or damaged list.
enum class FileNeed : uint8_t
{
  required, // refuses the file
  optional, // keeps the field; a short list is filled with the field's prefill
  lenient,  // keeps the field; the numbers before a damaged piece still count
};

// What the clipboards carry of a field.
enum class ClipPart : uint8_t
{
  notCarried,
  oscSlice, // the oscillator clipboard: perOsc values per oscillator, oscillator after oscillator
  master,   // the master clipboard: the whole field
};

struct SoundField
{
  const char* key; // its key in preset files
  FileForm form = FileForm::values;
  FileNeed need = FileNeed::optional;
  int sinceVersion = 4; // preset files older than this don't carry it
  double prefill = 0.0;
  ChunkRun run = ChunkRun::none;
  int rank = 0; // place inside its chunk run
  ClipPart clip = ClipPart::notCarried;
  int perOsc = 0;

  // False for a second view of a field that another entry already stores.
  constexpr bool Stored() const { return form != FileForm::morphRoundness; }
};

// The preset record holds the tuning table and the wave stacks as well; the live state
// keeps them elsewhere.
template <class S>
concept HoldsFileOnlyFields = requires(S& s)
{
  s.tuningTable;
  s.spaceStack;
  s.spaceStackCount;
};

// Calls visit(field, s.member...) for each field, in preset-file order. With several
// sounds, visit gets the same member of each; fields that not all of them hold are left out.
template <class Visit, class... S>
void ForEachSoundField(Visit&& visit, S&... s)
{
  using enum FileForm;
  using enum FileNeed;
  using enum ChunkRun;
  using enum ClipPart;
  constexpr bool kFileOnly = (HoldsFileOnlyFields<S> && ...);
  visit(SoundField{.key = "ampMode", .need = required, .run = first, .rank = 0}, s.ampMode...);
  visit(SoundField{.key = "phaseScale", .need = required, .run = first, .rank = 1}, s.phaseScale...);
  if constexpr (kFileOnly)
    visit(SoundField{.key = "tuningTable", .need = lenient, .run = first, .rank = 2}, s.tuningTable...);
  visit(SoundField{.key = "cosineFlip", .run = second, .rank = 0, .clip = oscSlice, .perOsc = 1}, s.cosineFlip...);
  visit(SoundField{.key = "cosineMod", .run = second, .rank = 1, .clip = oscSlice, .perOsc = 1}, s.cosineMod...);
  visit(SoundField{.key = "showTable", .run = second, .rank = 2, .clip = oscSlice, .perOsc = 1}, s.showTable...);
  visit(SoundField{.key = "oscEnvHandles", .need = required, .run = second, .rank = 3, .clip = oscSlice, .perOsc = 24},
        s.oscEnvHandles...);
  visit(SoundField{.key = "monoEnvHandles", .need = required, .run = second, .rank = 4, .clip = master},
        s.monoEnvHandles...);
  visit(
    SoundField{
      .key = "oscDecayHandles", .form = decayHandles, .run = second, .rank = 9, .clip = oscSlice, .perOsc = 12},
    s.oscDecayHandles...);
  visit(
    SoundField{.key = "oscAttackHiVel", .sinceVersion = 10, .run = second, .rank = 10, .clip = oscSlice, .perOsc = 1},
    s.oscAttackHiVel...);
  visit(SoundField{.key = "spdAttackHiVel", .sinceVersion = 10, .run = second, .rank = 11, .clip = master},
        s.spdAttackHiVel...);
  visit(
    SoundField{.key = "oscTableHandles", .need = required, .run = second, .rank = 5, .clip = oscSlice, .perOsc = 21},
    s.oscTableHandles...);
  visit(SoundField{.key = "morphFirst",
                   .form = morphPositions,
                   .need = required,
                   .run = second,
                   .rank = 6,
                   .clip = oscSlice,
                   .perOsc = 11},
        s.morphFirst...);
  visit(SoundField{.key = "morphLast",
                   .form = morphPositions,
                   .need = required,
                   .run = second,
                   .rank = 7,
                   .clip = oscSlice,
                   .perOsc = 11},
        s.morphLast...);
  visit(SoundField{.key = "morphRoundFirst", .form = morphRoundness, .need = required}, s.morphFirst...);
  visit(SoundField{.key = "morphRoundLast", .form = morphRoundness, .need = required}, s.morphLast...);
  visit(SoundField{.key = "oscKlsHandles",
                   .form = klsHandles,
                   .need = required,
                   .sinceVersion = 5,
                   .run = second,
                   .rank = 8,
                   .clip = oscSlice,
                   .perOsc = 11},
        s.oscKlsHandles...);
  visit(
    SoundField{
      .key = "modRouting", .form = routes, .sinceVersion = 6, .run = third, .rank = 0, .clip = oscSlice, .perOsc = 6},
    s.modRouting...);
  visit(SoundField{.key = "stripModScale", .sinceVersion = 7, .prefill = 50.0, .run = third, .rank = 2},
        s.stripModScale...);
  visit(SoundField{.key = "oscStripMute", .form = flags, .sinceVersion = 7, .run = third, .rank = 3},
        s.oscStripMute...);
  visit(SoundField{.key = "userCC", .sinceVersion = 6, .prefill = -1.0, .run = third, .rank = 1}, s.userCC...);
  if constexpr (kFileOnly)
    visit(SoundField{.key = "spaceStack", .form = spaceStacks, .sinceVersion = 8}, s.spaceStack...);
}

// Visits the fields of one chunk run in their chunk order.
template <class S, class Visit>
void ForEachChunkField(ChunkRun run, S& sound, Visit&& visit)
{
  for (int rank = 0;; ++rank)
  {
    bool found = false;
    ForEachSoundField(
      [&](const SoundField& field, auto& value) {
        if (field.run != run || field.rank != rank) return;
        visit(value);
        found = true;
      },
      sound);
    if (!found) return;
  }
}

// The type of one value of a field, arrays of any rank taken apart.
template <class Field>
using SoundValue = std::remove_cv_t<std::remove_all_extents_t<std::remove_reference_t<Field>>>;

// Copies every field both hold, byte for byte (the live state keeps the cell modes as rows).
template <class To, class From>
void CopySoundFields(To& to, const From& from)
{
  ForEachSoundField(
    [](const SoundField& field, auto& into, const auto& value) {
      static_assert(sizeof into == sizeof value &&
                    std::is_same_v<SoundValue<decltype(into)>, SoundValue<decltype(value)>>);
      if (field.Stored()) std::memcpy(&into, &value, sizeof into);
    },
    to, from);
}

// Copies what a clipboard part carries: an oscillator slice from fromOsc to toOsc, or the
// master fields whole.
template <class To, class From>
void CopyClipboardFields(ClipPart part, To& to, int toOsc, const From& from, int fromOsc)
{
  ForEachSoundField(
    [&](const SoundField& field, auto& into, const auto& value) {
      if (field.clip != part || !field.Stored()) return;
      if (part == ClipPart::master)
      {
        std::memcpy(&into, &value, sizeof into);
        return;
      }
      using Value = SoundValue<decltype(into)>;
      const size_t count = static_cast<size_t>(field.perOsc);
      std::memcpy(reinterpret_cast<Value*>(&into) + count * static_cast<size_t>(toOsc),
                  reinterpret_cast<const Value*>(&value) + count * static_cast<size_t>(fromOsc), count * sizeof(Value));
    },
    to, from);
}
