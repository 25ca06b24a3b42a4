// Weighted least-squares polynomial fit by determinants.
#include <cmath>

#include "dsp/dsp.h"

namespace zv {

// Gaussian elimination in place: the determinant is the product of the pivots, so the contents of
// array are destroyed and a caller that needs them again must refill it.
double determ(determ_matrix& array, int norder) {
  double det = 1.0;
  for (int k = 1; k <= norder; ++k) {
    // A zero pivot is cured by swapping in a later column with a nonzero entry in row k, and each
    // swap flips the sign. For rows (0 2) and (3 4) the swap gives pivots 2 and 3, so det = -6.
    // With no such column the determinant is 0.
    if (array(k, k) == 0.0) {
      int j = k + 1;
      while (j <= norder && array(k, j) == 0.0) ++j;
      if (j > norder) return 0.0;
      for (int i = k; i <= norder; ++i) {
        const double save = array(i, j);
        array(i, j) = array(i, k);
        array(i, k) = save;
      }
      det = -det;
    }
    det *= array(k, k);
    for (int i = k + 1; i <= norder; ++i) {
      for (int j = k + 1; j <= norder; ++j) {
        array(i, j) = array(i, j) - array(i, k) * array(k, j) / array(k, k);
      }
    }
  }
  return det;
}

void polyfit(const double* x, const double* y, const double* sigmay, int npts,
             int nterms, int mode, double* a, double& chisqr) {
  constexpr int kMaxTerms = 10;
  chisqr = 0.0;
  if (nterms < 1 || nterms > kMaxTerms) {
    for (int j = 0; j < nterms; ++j) a[j] = 0.0;
    return;
  }
  // The normal matrix needs the weighted sums of x^0 to x^(2*nterms-2), and sumx[n] holds power
  // n-1: 3 terms take sumx[1..5].
  const int nmax = 2 * nterms - 1;
  double sumx[2 * kMaxTerms] = {};
  double sumy[kMaxTerms + 1] = {};
  double chisq = 0.0;
  for (int i = 0; i < npts; ++i) {
    const double xi = x[i];
    const double yi = y[i];
    double weight;
    if (mode < 0) {
      weight = 1.0 / std::fabs(yi);
    } else if (mode == 0) {
      weight = 1.0;
    } else {
      weight = 1.0 / (sigmay[i] * sigmay[i]);
    }
    double xterm = weight;
    for (int n = 1; n <= nmax; ++n) {
      sumx[n] += xterm;
      xterm *= xi;
    }
    double yterm = weight * yi;
    for (int n = 1; n <= nterms; ++n) {
      sumy[n] += yterm;
      yterm *= xi;
    }
    chisq += weight * (yi * yi);
  }

  determ_matrix array;
  auto fill = [&]() {
    for (int j = 1; j <= nterms; ++j)
      for (int k = 1; k <= nterms; ++k) array(j, k) = sumx[j + k - 1];
  };
  fill();
  const double delta = determ(array, nterms);
  if (delta == 0.0) {
    for (int j = 0; j < nterms; ++j) a[j] = 0.0;
    return;
  }
  // Cramer's rule: column l is replaced by the right-hand side. The refill is needed because
  // determ overwrote the matrix on the previous call.
  for (int l = 1; l <= nterms; ++l) {
    fill();
    for (int j = 1; j <= nterms; ++j) array(j, l) = sumy[j];
    a[l - 1] = determ(array, nterms) / delta;
  }
  // Expands the sum of w*(y - fit)^2 from the stored sums, with no second pass over the points.
  for (int j = 1; j <= nterms; ++j) {
    chisq -= 2.0 * a[j - 1] * sumy[j];
    for (int k = 1; k <= nterms; ++k) chisq += a[j - 1] * a[k - 1] * sumx[j + k - 1];
  }
  chisqr = chisq / static_cast<double>(npts - nterms);
}

}  // namespace zv
