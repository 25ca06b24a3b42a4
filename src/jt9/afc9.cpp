// Frequency, drift and time refinement of the JT9-family chains: a
// coordinate search over (a1, a2, a3) with parabolic interpolation,
// maximising the coherent power of the sync symbols.
#include <cmath>

#include "dsp/dsp.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

// A step that leaves the measure unchanged is retried at most this often:
// a frame of zeros (or any flat measure) would otherwise be stepped for
// ever.
constexpr int kMaxProbes = 8;
// Steps of one descent; a real sync peak is passed within a few.
constexpr int kMaxDescent = 64;

// fchisq's remembered correction: the triple it last corrected for and
// the corrected frame(s).  JT10 also keeps the frame moved down one tone.
struct fchisq_state_t {
  float a[3] = {99.0f, 99.0f, 99.0f};
  frame_t c4{};
  frame_t c5{};
  void forget() { a[0] = a[1] = a[2] = 99.0f; }
  // Exact comparison: a NaN never equals, so it always corrects.
  bool same(const float* acorr) const {
    return a[0] == acorr[0] && a[1] == acorr[1] && a[2] == acorr[2];
  }
};
fchisq_state_t fchisq_state, fchisq10_state;

float sum_symbol(const frame_t& c, int j) {
  cfloat z(0.0f, 0.0f);
  for (int n = 16 * (j - 1); n <= 16 * j - 1; ++n) z += c(n);
  return std::norm(z);
}

template <float (*Measure)(const frame_t&, float, const float*)>
void afc(frame_t& c3, float fsdown, float* a, float& syncpk) {
  float astep[3] = {1.736f, 1.736f, 1.0f};
  a[0] = a[1] = a[2] = 0.0f;
  float a3done = 0.0f;
  frame_t work = c3;
  auto eval = [&]() {
    if (a[2] != a3done) shft(c3, a[2], a3done, work);
    return Measure(work, fsdown, a);
  };
  float mprev = 1.0e6f;
  float m = 0.0f;
  for (int sweeps = 4; sweeps > 0;) {
    for (int j = 0; j < 3; ++j) {
      const float start = a[j];
      const float m1 = eval();
      float m2 = m1;
      int probes = 0;
      do {
        a[j] += astep[j];
        m2 = eval();
      } while (m2 == m1 && ++probes < kMaxProbes);
      if (m2 == m1) {
        a[j] = start;  // flat: nothing to refine along this value
        continue;
      }
      float step, base, best, previous;
      if (m2 > m1) {
        step = -astep[j];
        base = a[j] - astep[j];
        best = m1;
        previous = m2;
      } else {
        step = astep[j];
        base = a[j];
        best = m2;
        previous = m1;
      }
      int count = 0;
      float m3 = best;
      bool ran_out = false;
      for (;;) {
        base += step;
        ++count;
        a[j] = base;
        m3 = eval();
        if (!(m3 < best)) break;
        previous = best;
        best = m3;
        if (count >= kMaxDescent) {
          ran_out = true;
          break;
        }
      }
      if (ran_out) continue;  // keep the descent's last point
      // A level last step (m3 = best) puts the vertex half a step back.
      if (m3 != best)
        a[j] -= step * (1.0f / ((previous - best) / (m3 - best) + 1.0f) + 0.5f);
      else
        a[j] -= step * 0.5f;
      if (j < 2) astep[j] *= static_cast<float>(count) / 3.0f;
    }
    m = eval();
    // A previous sweep without sync power gives no ratio to judge by:
    // the sweeps go on until their budget ends.
    if (mprev != 0.0f && m / mprev > 0.99f) break;
    if (--sweeps == 0) break;
    mprev = m;
  }
  syncpk = -m;
  c3 = work;
}

}  // namespace

void shft(const frame_t& c3, float a3, float& a3done, frame_t& work) {
  a3done = a3;
  // A shift beyond the frame (or not a number) leaves nothing to align.
  const int ns = std::isfinite(a3) && std::abs(a3) < 2.0f * kNpts ? nint(a3) : 0;
  for (int i = 0; i < kNpts; ++i) work(i) = c3(modulo(i + ns, kNpts));
  if (ns > 0)
    for (int i = std::max(kNpts - ns, 0); i < kNpts; ++i) work(i) = cfloat(0.0f, 0.0f);
}

float fchisq(const frame_t& work, float fsdown, const float* acorr) {
  auto& st = fchisq_state;
  if (!st.same(acorr)) {
    for (int k = 0; k < 3; ++k) st.a[k] = acorr[k];
    twkfreq(work.data(), st.c4.data(), kNpts, fsdown, acorr);
  }
  const auto& isync = isync9();
  float s = 0.0f;
  for (int j = 1; j <= kNsym; ++j)
    if (isync(j) == 1) s += sum_symbol(st.c4, j);
  return -s / 10000.0f;
}

float fchisq10(const frame_t& work, float fsdown, const float* acorr) {
  auto& st = fchisq10_state;
  if (!st.same(acorr)) {
    for (int k = 0; k < 3; ++k) st.a[k] = acorr[k];
    twkfreq(work.data(), st.c4.data(), kNpts, fsdown, acorr);
    const float aa[3] = {-6.944444f, 0.0f, 0.0f};
    twkfreq(st.c4.data(), st.c5.data(), kNpts, fsdown, aa);
  }
  const auto& isync = isync10();
  float s = 0.0f;
  for (int j = 1; j <= kNsym; ++j) {
    if (isync(j) == 1) s += sum_symbol(st.c4, j);
    if (isync(j) == 2) s += sum_symbol(st.c5, j);
  }
  return -s / 2500.0f;
}

void fchisq_forget() { fchisq_state.forget(); }
void fchisq10_forget() { fchisq10_state.forget(); }

void afc9(frame_t& c3, float fsdown, float* acorr, float& syncpk) {
  // A kept correction of another candidate's frame must not stand in for
  // this one's.
  fchisq_forget();
  afc<fchisq>(c3, fsdown, acorr, syncpk);
}

void afc10(frame_t& c3, float fsdown, float* acorr, float& syncpk) {
  fchisq10_forget();
  afc<fchisq10>(c3, fsdown, acorr, syncpk);
}

}  // namespace zv::jt9
