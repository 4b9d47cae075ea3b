// The lanes' sum, included once per instruction set with ZEN_LANE_SUM_ISA
// naming its namespace; the compiler's vectors are the copy's widest.
#ifndef ZEN_LANE_SUM_ISA
#error "ZEN_LANE_SUM_ISA names the instruction set this copy is built for"
#endif

namespace grouplanesum::ZEN_LANE_SUM_ISA
{
void AddLanes(const float (*lanes)[32], int count, int frames, double* out)
{
  constexpr int kPartials = 8;
  const int whole = count / kPartials * kPartials;
  for (int ci = 0; ci < frames; ++ci)
  {
    const float* row = lanes[ci];
    double part[kPartials] = {};
    for (int l = 0; l < whole; l += kPartials)
      for (int j = 0; j < kPartials; ++j) part[j] += row[l + j];
    // The lanes past the last whole eight add 0 to the others' partials,
    // which no sum leaves at -0: the same bits as not adding.
    if (whole < count)
      for (int j = 0; j < kPartials; ++j) part[j] += whole + j < count ? double(row[whole + j]) : 0.0;
    out[ci] += ((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7]));
  }
}
} // namespace grouplanesum::ZEN_LANE_SUM_ISA
