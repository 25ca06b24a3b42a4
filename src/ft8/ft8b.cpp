#include "ft8/ft8b.h"

namespace zv {

// The candidate decoder itself is still to come: every candidate comes
// back undecoded.
void ft8b(int&, int&, int&, int&, int&, int&, int&, farray<float, 1, 200>&, ft8_cqdecs&,
          ft8_mycdecs&, bool&, int&, float&, float&, int& nbadcrc, bool&, fstr<37>&,
          fstr<37>&, float&, bool&, bool&, int&, int&, int&, bool&, int&, bool&, int&, int&,
          int&, int&, bool&, bool&, bool&, bool&, bool&, int&, int&, int&, int&,
          farray<fstr<37>, 1, 180>&, bool&, bool&, bool&, bool&, bool&, bool&,
          farray<ft8::stored_signal, 1, 20>&, farray<ft8::stored_signal, 1, 5>&,
          ft8::stored_signal&, bool&, bool&, bool&, farray<int, 1, 12>&, farray<int, 1, 12>&,
          farray<int, 1, 12>&, bool&, float&) {
  nbadcrc = 1;
}

}  // namespace zv
