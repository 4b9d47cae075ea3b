#pragma once
#include <cstddef>

#include "space/WaveLibrary.h"

// The ten columns of the wave library sheet: headers, relative widths, the text of
// each cell and the order each column sorts by.
namespace wavesheet
{
inline constexpr int kColumns = 10;
inline constexpr int kPeriodColumn = 4;
inline constexpr std::size_t kCellBufSize = 48;
inline constexpr std::size_t kHeaderBufSize = 24;

extern const char* const kWaveSheetHdr[kColumns];
extern const float kWaveSheetColW[kColumns];
// The sum of kWaveSheetColW.
inline constexpr float kWaveSheetColWSum = 9.2f;

// Writes the text of `column` for `entry` into buf (kCellBufSize bytes); an unknown
// column gives an empty text.
void FormatCell(const WaveLibraryEntry& entry, int column, char* buf, std::size_t size);

// The period in days as the sheet shows it: "?", days or years.
void FormatPeriod(double days, char* buf, std::size_t size);

// Whether row a (catalogue index ia) comes before row b (ib) when the sheet sorts by
// `column`. Equal values keep catalogue order in both directions; a statistic that is
// not a number sorts after every number, in both directions.
bool RowBefore(const WaveLibraryEntry& a, int ia, const WaveLibraryEntry& b, int ib, int column, bool ascending);
} // namespace wavesheet
