/*
 * Turns a catalogue entry into the text of a table cell and decides how two entries sort. One
 * column number from 0 to 9 selects the header, the width, the formatter in FormatCell and the
 * comparison in RowBefore, so these have to change together. Wheel and Mod sort by the text their
 * cells show, the other columns by values taken from the entry.
 */
#include "editor/controls/WaveLibrarySheetColumns.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "space/SpaceNames.h"

namespace wavesheet
{
const char* const kWaveSheetHdr[kColumns] = {"M",      "AT",     "Wheel", "Mod",  "Period",
                                             "MaxDev", "AvgDev", "Vel",   "Elli", "Size"};
// Their sum, 9.2, is a separate constant in the header; it has to change with them or the columns
// no longer fill the sheet's width.
const float kWaveSheetColW[kColumns] = {0.5f, 0.5f, 1.5f, 1.5f, 1.2f, 0.9f, 0.9f, 0.7f, 0.7f, 0.8f};

namespace
{
const char* BodyName(int body)
{
  return body >= 0 && body < kSpacePlanetCount ? kSpacePlanetNames[body] : kSpacePlanetNames[0];
}

void FormatCarrier(const SpaceTableKey& key, char* buf, std::size_t size)
{
  if (key.planetExtra > 0)
    std::snprintf(buf, size, "se%d", static_cast<int>(key.planetExtra));
  else
    std::snprintf(buf, size, "%s", BodyName(key.planet));
}

// A body modulator by its name; without one the law (tables are filed by law), the
// fixed point for law 0.
void FormatModulator(const SpaceTableKey& key, char* buf, std::size_t size)
{
  // The extra number comes before the body and the body before the law. A law outside the name
  // table reads the same as law 0.
  if (key.modExtra > 0)
    std::snprintf(buf, size, "se%d", static_cast<int>(key.modExtra));
  else if (key.modBody != kSpaceNoModBody)
    std::snprintf(buf, size, "%s", BodyName(key.modBody));
  else if (key.mod >= 1 && key.mod < kSpaceModulatorCount)
    std::snprintf(buf, size, "%s", kSpaceModulatorNames[key.mod]);
  else
    std::snprintf(buf, size, "0Ari");
}

void FormatOptional(double v, char* buf, std::size_t size)
{
  // Not a number fails this test too, so it shows as the dash.
  if (v > 0.0)
    std::snprintf(buf, size, "%.2f", v);
  else
    std::snprintf(buf, size, "\u2014");
}

// Gives 0 for neither, 1 for tune alone, 2 for average alone and 3 for both, which is their
// ascending order.
int AvgTuneCode(const WaveLibraryEntry& e) { return (e.hasTune ? 1 : 0) + 2 * (e.hasAvg ? 1 : 0); }

// The statistic columns 4..8 compare.
double Statistic(const WaveLibraryEntry& e, int column)
{
  switch (column)
  {
    case 4: return e.periodDays;
    case 5: return e.maxDev;
    case 6: return e.avgDev;
    case 7: return e.vel;
    default: return e.elli;
  }
}
} // namespace

void FormatPeriod(double days, char* buf, std::size_t size)
{
  if (!(days > 0.0))
    std::snprintf(buf, size, "?");
  else if (days < 10.0)
    std::snprintf(buf, size, "%.3f d", days);
  else if (days < 400.0)
    std::snprintf(buf, size, "%.1f d", days);
  else
  {
    const double years = days / 365.25;
    // 400 days print as "1.10 yr" and 4000 days as "11 yr".
    std::snprintf(buf, size, years < 10.0 ? "%.2f yr" : "%.0f yr", years);
  }
}

void FormatCell(const WaveLibraryEntry& e, int column, char* buf, std::size_t size)
{
  if (!buf || size == 0) return;
  buf[0] = '\0';
  switch (column)
  {
    case 0: std::snprintf(buf, size, "%s", e.key.mode == 1 ? "E" : "C"); break;
    case 1: std::snprintf(buf, size, "%s", e.hasAvg && e.hasTune ? "A T" : (e.hasTune ? "T" : "A")); break;
    case 2: FormatCarrier(e.key, buf, size); break;
    case 3: FormatModulator(e.key, buf, size); break;
    case 4: FormatPeriod(e.periodDays, buf, size); break;
    case 5: std::snprintf(buf, size, "%.2f", e.maxDev); break;
    case 6: std::snprintf(buf, size, "%.2f", e.avgDev); break;
    case 7: FormatOptional(e.vel, buf, size); break;
    case 8: FormatOptional(e.elli, buf, size); break;
    case 9: std::snprintf(buf, size, "%d p", static_cast<int>(e.frames)); break;
    default: break;
  }
}

bool RowBefore(const WaveLibraryEntry& a, int ia, const WaveLibraryEntry& b, int ib, int column, bool ascending)
{
  int d = 0;
  if (column >= 4 && column <= 8)
  {
    const double va = Statistic(a, column);
    const double vb = Statistic(b, column);
    // Less and greater are both false for such a value, so it would count as equal to all the
    // others and break the consistent order that std::sort requires.
    const bool nanA = std::isnan(va);
    const bool nanB = std::isnan(vb);
    // A statistic that is not a number goes last; such rows keep catalogue order.
    if (nanA || nanB) return nanA != nanB ? nanB : ia < ib;
    d = va < vb ? -1 : (va > vb ? 1 : 0);
  }
  else if (column == 2 || column == 3)
  {
    // Byte order of the text decides, so "se10" comes before "se2".
    char ta[kCellBufSize];
    char tb[kCellBufSize];
    FormatCell(a, column, ta, sizeof ta);
    FormatCell(b, column, tb, sizeof tb);
    d = std::strcmp(ta, tb);
  }
  else if (column == 0)
    d = int(a.key.mode) - int(b.key.mode);
  else if (column == 1)
    d = AvgTuneCode(a) - AvgTuneCode(b);
  else if (column == 9)
    d = a.frames < b.frames ? -1 : (a.frames > b.frames ? 1 : 0);
  // Descending tests the opposite sign instead of negating the result, as negation would make
  // equal rows each come before the other.
  if (d != 0) return ascending ? d < 0 : d > 0;
  return ia < ib;
}
} // namespace wavesheet
