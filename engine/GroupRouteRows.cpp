// Picks the route row's copy for the widest vectors this processor has.
#include "engine/GroupRouteRows.h"

#include "engine/CpuLevels.h"

namespace grouprouterows
{
namespace baseline
{
// The parameter types here must match each copy's definition: C++ links functions by name and
// parameter types, so a change made on one side alone still compiles and then fails at link.
void Row(int width, const double* pre, double controllers, const double* post, const double* factor, float* out);
void Rows(int width, const double* pre, const double* controllers, const double* post, const double* factor, float* out,
          int stride, int count);
} // namespace baseline
namespace avx2
{
void Row(int width, const double* pre, double controllers, const double* post, const double* factor, float* out);
void Rows(int width, const double* pre, const double* controllers, const double* post, const double* factor, float* out,
          int stride, int count);
} // namespace avx2
namespace avx512
{
void Row(int width, const double* pre, double controllers, const double* post, const double* factor, float* out);
void Rows(int width, const double* pre, const double* controllers, const double* post, const double* factor, float* out,
          int stride, int count);
} // namespace avx512

namespace
{
using RowFn = void (*)(int, const double*, double, const double*, const double*, float*);
// Chosen while the library loads, never on the audio thread.
const RowFn sRow = cpulevels::DefaultAllowsAvx512() ? avx512::Row
                   : cpulevels::DefaultAllowsAvx2() ? avx2::Row
                                                    : baseline::Row;
using RowsFn = void (*)(int, const double*, const double*, const double*, const double*, float*, int, int);
// Tests the levels in the same order as sRow, so single rows and batches come from the same
// namespace. The widest goes first: with AVX2 tested first, a processor allowing both would never
// reach the AVX-512 copy.
const RowsFn sRows = cpulevels::DefaultAllowsAvx512() ? avx512::Rows
                     : cpulevels::DefaultAllowsAvx2() ? avx2::Rows
                                                      : baseline::Rows;
} // namespace

// Not for use from another file's static initialiser: sRow may still be null until this file's own
// have run.
void Row(int width, const double* pre, double controllers, const double* post, const double* factor, float* out)
{
  sRow(width, pre, controllers, post, factor, out);
}

// Width, stride and count reach the chosen copy unchecked, so the caller keeps them within its
// arrays. One call through the pointer serves the whole batch.
void Rows(int width, const double* pre, const double* controllers, const double* post, const double* factor, float* out,
          int stride, int count)
{
  sRows(width, pre, controllers, post, factor, out, stride, count);
}
} // namespace grouprouterows
