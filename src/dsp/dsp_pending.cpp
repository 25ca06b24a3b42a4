// Placeholders until the routines land in their own files.
#include "dsp/dsp.h"

namespace zv {

// Storage for the header's extern generator; its state starts from the default member initialiser
// until seed() replaces it.
ran_uniform_t ran_uniform;
void ran_uniform_t::seed(std::uint64_t s) { state = s; }
// Neither reads nor advances state, so seed() does not change what is drawn.
float ran_uniform_t::next() { return 0.0f; }

void four2a(cfloat*, int, int, int, int) {}
void four2a(float*, int, int, int, int) {}
void four2a_destroy_all() {}
int four2a_nplan() { return 0; }

// Gives the identity order without looking at arr: n = 3 yields 1, 2, 3, so callers still get
// valid 1-based positions.
void indexx(const float*, int n, int* indx) { for (int i = 0; i < n; ++i) indx[i] = i + 1; }
void shell(int, float*) {}
// The same 1.0 the header specifies for npts <= 0 or npct outside 0..100.
void pctile(const float*, int, int, float& xpct) { xpct = 1.0f; }
// Sets a(1..nterms) and chisqr to the header's singular-system result, so neither output stays
// uninitialised.
void polyfit(const double*, const double*, const double*, int, int nterms, int, double* a, double& chisqr) {
  for (int i = 0; i < nterms; ++i) a[i] = 0.0;
  chisqr = 0.0;
}
double determ(determ_matrix&, int) { return 0.0; }
float db(float) { return -99.0f; }
void smo121(float*, int) {}
void peakup(float, float, float, float& dx) { dx = 0.0f; }
void move(const float*, float*, int) {}
float gfsk_pulse(float, float) { return 0.0f; }
void twkfreq(const cfloat*, cfloat*, int, float, const float*) {}
void twkfreq1(const cfloat*, int, int, int, float, float, cfloat*) {}

void partint(int, int) {}
void partintft4(int&, int) {}
void partintft8(int&, int) {}
void rms_augap(int, int&) {}
bool baddata() { return false; }
void process_dd(bool, int, int, int) {}

void agcc(int, int) {}
void agccft4() {}
void agccft8(int, int, bool, float&) {}

void getsnr(int, int, int, int, int, float& snoise, float& ssnr) { snoise = 0.0f; ssnr = 0.0f; }
void suggest_freq(bool, int, int, int, int) {}

}  // namespace zv
