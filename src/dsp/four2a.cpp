// four2a: in-place FFTs through a process-wide cache of FFTW plans.
//
// A plan is keyed by (length, direction, kind, FFTW alignment class of the
// buffer) and made on a scratch buffer of that alignment class, then run on
// the caller's buffer with FFTW's new-array execute calls.  So the caller's
// data is never touched by the planner (no save area, any length), and one
// plan serves every buffer of the same class, on any thread at once.
//
// Look-up is a lock-free open-addressing hash over the entry numbers: a
// slot holds 0 (free) or an entry number published with a release store
// only after the entry's key and plan are complete, so a reader that sees
// the number also sees the plan.  Additions are serialised by the critical
// section "four2a_setup"; the planner itself runs inside "fftw".
#include <fftw3.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "dsp/dsp.h"
#include "state/prog_args.h"

namespace zv {
namespace {

constexpr int kMaxPlans = 2100;   // entries 1..2099 are usable
constexpr int kSlots = 4096;      // hash slots: a power of two, about twice the entries

struct plan_entry {
  int nn;       // transform length
  int ns;       // direction, -1 or +1
  int nf;       // kind: 1 complex, 0 real to complex, -1 complex to real
  int nl;       // FFTW alignment class of the buffer
  fftwf_plan plan;
};

// The plan cache of the process.
struct four2a_cache_t {
  std::atomic<int> nplan{0};                 // entries in use, 1..nplan
  plan_entry entry[kMaxPlans + 1];           // index 0 unused
  std::atomic<int> slot[kSlots];             // 0 free, else an entry number
  std::mutex four2a_setup;                   // appending an entry
  std::mutex four2a;                         // destroying every entry
};
four2a_cache_t four2a_cache;

[[noreturn]] void stop(const char* msg) {
  std::fputs(msg, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(1);
}

inline unsigned key_hash(int nfft, int isign, int iform, int align) {
  std::uint32_t h = static_cast<std::uint32_t>(nfft) * 0x9e3779b1u;
  h ^= static_cast<std::uint32_t>((isign + 1) * 3 + (iform + 1)) * 0x85ebca6bu;
  h ^= static_cast<std::uint32_t>(align) * 0xc2b2ae35u;
  h ^= h >> 15;
  return h & (kSlots - 1);
}

// Finds the entry for a key, or 0.  Lock-free; safe while another thread
// adds entries.
inline int find_entry(int nfft, int isign, int iform, int align) {
  unsigned s = key_hash(nfft, isign, iform, align);
  for (;;) {
    int e = four2a_cache.slot[s].load(std::memory_order_acquire);
    if (e == 0) return 0;
    const plan_entry& p = four2a_cache.entry[e];
    if (p.nn == nfft && p.ns == isign && p.nf == iform && p.nl == align) return e;
    s = (s + 1) & (kSlots - 1);
  }
}

}  // namespace

std::mutex& fftw_mutex() {
  static std::mutex fftw;  // the process-wide planner lock
  return fftw;
}

unsigned planner_flags() {
  switch (patience.npatience) {
    case 1: return FFTW_ESTIMATE_PATIENT;
    case 2: return FFTW_MEASURE;
    case 3: return FFTW_PATIENT;
    case 4: return FFTW_EXHAUSTIVE;
    default: return FFTW_ESTIMATE;
  }
}

namespace {

// Makes the plan for a key on a scratch buffer whose alignment class is
// `align`.  Caller holds "four2a_setup".
fftwf_plan make_plan(int nfft, int isign, int iform, int align) {
  const bool supported = (iform == 1 && (isign == -1 || isign == 1)) ||
                         (iform == 0 && isign == -1) || (iform == -1 && isign == 1);
  if (!supported) stop("Unsupported request in four2a");
  const std::size_t nfloat =
      iform == 1 ? 2 * static_cast<std::size_t>(nfft) : 2 * (static_cast<std::size_t>(nfft) / 2 + 1);
  const unsigned flags = planner_flags();
  fftwf_plan plan = nullptr;
  with_fftw_lock([&] {
    // fftwf_malloc returns memory aligned for every SIMD width FFTW uses,
    // so base + align bytes has alignment class `align`.
    char* raw = static_cast<char*>(fftwf_malloc(nfloat * sizeof(float) + 64));
    if (raw == nullptr) stop("Not enough memory");
    float* r = reinterpret_cast<float*>(raw + align);
    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(r);
    if (iform == 1) {
      plan = fftwf_plan_dft_1d(nfft, c, c, isign == -1 ? FFTW_FORWARD : FFTW_BACKWARD, flags);
    } else if (iform == 0) {
      plan = fftwf_plan_dft_r2c_1d(nfft, r, c, flags);
    } else {
      plan = fftwf_plan_dft_c2r_1d(nfft, c, r, flags);
    }
    fftwf_free(raw);
  });
  if (plan == nullptr) stop("Unsupported request in four2a");
  return plan;
}

// Adds (or finds, when another thread was first) the entry for a key.
int add_entry(int nfft, int isign, int iform, int align) {
  int e = 0;
  {
    std::lock_guard lock(four2a_cache.four2a_setup);
    e = find_entry(nfft, isign, iform, align);
    if (e == 0) {
      const int n = four2a_cache.nplan.load(std::memory_order_acquire);
      if (n + 1 >= kMaxPlans) stop("Too many FFTW plans requested.");
      e = n + 1;
      plan_entry& p = four2a_cache.entry[e];
      p.nn = nfft;
      p.ns = isign;
      p.nf = iform;
      p.nl = align;
      p.plan = make_plan(nfft, isign, iform, align);
      four2a_cache.nplan.store(e, std::memory_order_release);
      // Publish only now: the entry's key and plan are complete.
      unsigned s = key_hash(nfft, isign, iform, align);
      while (four2a_cache.slot[s].load(std::memory_order_relaxed) != 0) s = (s + 1) & (kSlots - 1);
      four2a_cache.slot[s].store(e, std::memory_order_release);
    }
  }
  return e;
}

inline void execute(const plan_entry& p, float* a) {
  fftwf_complex* c = reinterpret_cast<fftwf_complex*>(a);
  if (p.nf == 1) {
    fftwf_execute_dft(p.plan, c, c);
  } else if (p.nf == 0) {
    fftwf_execute_dft_r2c(p.plan, a, c);
  } else {
    fftwf_execute_dft_c2r(p.plan, c, a);
  }
}

}  // namespace

void four2a_destroy_all() {
  {
    std::lock_guard lock(four2a_cache.four2a);
    const int n = four2a_cache.nplan.load(std::memory_order_acquire);
    for (int s = 0; s < kSlots; ++s) four2a_cache.slot[s].store(0, std::memory_order_release);
    for (int i = 1; i <= n; ++i) {
      with_fftw_lock([&] { fftwf_destroy_plan(four2a_cache.entry[i].plan); });
      four2a_cache.entry[i].plan = nullptr;
    }
    four2a_cache.nplan.store(0, std::memory_order_release);
  }
}

void four2a(float* a, int nfft, int /*ndim*/, int isign, int iform) {
  if (nfft < 0) {
    four2a_destroy_all();
    return;
  }
  if (nfft == 0) return;  // nothing to transform
  const int align = fftwf_alignment_of(a);
  int e = find_entry(nfft, isign, iform, align);
  if (e == 0) e = add_entry(nfft, isign, iform, align);
  execute(four2a_cache.entry[e], a);
}

void four2a(cfloat* a, int nfft, int ndim, int isign, int iform) {
  four2a(reinterpret_cast<float*>(a), nfft, ndim, isign, iform);
}

int four2a_nplan() { return four2a_cache.nplan.load(std::memory_order_acquire); }

}  // namespace zv
