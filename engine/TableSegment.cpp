/*
 * Chooses at run time between three builds of one solver by the instruction sets the processor
 * reports. A caller can ask for a given one, and must handle null where the processor lacks it, or
 * take the widest, which falls back to SSE2 and so is not null.
 */
#include "engine/TableSegment.h"

namespace tablesolver
{
void SolveSse2(const TableSegment& g, int first, int last, double* points);
void SolveAvx2(const TableSegment& g, int first, int last, double* points);
void SolveAvx512(const TableSegment& g, int first, int last, double* points);
} // namespace tablesolver

namespace
{
// The features each copy's -march level turns on.
bool HasAvx2Level()
{
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi")
         && __builtin_cpu_supports("bmi2");
}

bool HasAvx512Level()
{
  return HasAvx2Level() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
         && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
         && __builtin_cpu_supports("avx512vl");
}
} // namespace

TableSegmentSolver TableSegmentSolverFor(TableSolverIsa isa)
{
  // Fills the feature data that the queries read, in case a static initialiser gets here first.
  __builtin_cpu_init();
  switch (isa)
  {
    case TableSolverIsa::kAvx512: return HasAvx512Level() ? tablesolver::SolveAvx512 : nullptr;
    case TableSolverIsa::kAvx2: return HasAvx2Level() ? tablesolver::SolveAvx2 : nullptr;
    default: return tablesolver::SolveSse2;
  }
}

TableSegmentSolver WidestTableSegmentSolver()
{
  // Worked out on the first call and then kept.
  static const TableSegmentSolver widest = []
  {
    for (TableSolverIsa isa : {TableSolverIsa::kAvx512, TableSolverIsa::kAvx2})
      if (TableSegmentSolver solver = TableSegmentSolverFor(isa)) return solver;
    return TableSegmentSolverFor(TableSolverIsa::kSse2);
  }();
  return widest;
}
