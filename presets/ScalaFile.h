#pragma once
#include <string>
#include <string_view>

// A user tuning row: semitones above the root for degrees 0..11 (degree 0 is 0).
using ZentarilTuningRow = double[12];

// The last path component (after the last "/" or "\").
std::string ZentarilSclFileName(std::string_view path);

// The name with ".scl" appended unless it already ends in it, whatever the case.
std::string ZentarilSclWithExtension(std::string_view name);

// The Scala text of a row saved under fileName (a bare name with its extension):
// header comment, description, " 12", then degrees 1..11 in cents and " 2/1".
std::string ZentarilSclText(std::string_view fileName, const ZentarilTuningRow& semitones);

// Writes the row's text to path, replacing an existing file only once the new one is
// complete. False when it cannot be written.
bool ZentarilSaveSclFile(const char* path, const ZentarilTuningRow& semitones);

// Reads a Scala text into a row: the equal table, then degrees 1..11 from the first
// eleven pitch lines (cents, ratios or whole numbers); degree 0 is 0. Lines that do not
// give a usable pitch leave their degree at its equal value. Returns how many degrees
// took a pitch from the text.
int ZentarilParseSclText(std::string_view text, ZentarilTuningRow& semitones);

// False, with the row untouched, when the file cannot be read or gives no pitch at all;
// why then says why.
bool ZentarilLoadSclFile(const char* path, ZentarilTuningRow& semitones, std::string* why = nullptr);
