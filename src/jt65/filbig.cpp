#include "jt65/filbig.h"

#include <fftw3.h>

namespace zv {

namespace {
// Plans made on the first filtering call and kept until the exit call.
struct filbig_state_t {
  fftwf_plan plan1 = nullptr, plan2 = nullptr, plan3 = nullptr, plan4 = nullptr,
             plan5 = nullptr;
};
filbig_state_t filbig_state;

void destroy_plan(fftwf_plan& p) {
  if (p != nullptr) fftwf_destroy_plan(p);
  p = nullptr;
}
}  // namespace

void filbig(float fcenter, bool, cfloat*, int& nc4a, float& sqref, cfloat*, int& ncslow) {
  if (fcenter < 0.0f) {
#pragma omp critical(fftw)
    {
      destroy_plan(filbig_state.plan1);
      destroy_plan(filbig_state.plan2);
      destroy_plan(filbig_state.plan3);
      destroy_plan(filbig_state.plan4);
      destroy_plan(filbig_state.plan5);
    }
    return;
  }
  // The filtering itself is still to come.
  nc4a = 0;
  sqref = 0.0f;
  ncslow = 0;
}

}  // namespace zv
