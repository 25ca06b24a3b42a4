// Acceptance of FT4 decodes within one call of the decoder: subtraction
// of the decoded signal, hiding, bracket removal, duplicates, the
// plausibility checks, the decoded line and its flag, and the counts.
//
// Thread rules: main thread only.  Changes dd4 (subtraction), the counts
// ft4_mod1.nft4decd and ft8_mod1.sumxdtt(1), and the pending special list
// of ft8_mod1; reads ft4_mod1's hide flags and ft8_mod1.mycall.
#pragma once

#include <string_view>
#include <vector>

#include "ft4/ft4_decode.h"
#include "ft4/ft4_passes.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::ft4 {

inline constexpr int kNdecodes = 100;

// Word k (1-based) of a message: the text before its k-th blank and after
// the one before; empty when the text has fewer words.
std::string_view word_of(std::string_view m, int k);

// Removes the angle brackets of the first resolved hashed call ("<" not
// followed by ".") among words 1 to 3, closing the gaps with blanks at
// the end.
void remove_brackets(fstr<37>& m);

class ft4_acceptance {
 public:
  // nfqso [Hz] flags free text near the QSO frequency; nsec (second of
  // the period start) gives a pending special its period parity;
  // lsubtract removes accepted signals from dd4.
  ft4_acceptance(ft4_decoder& self, int nfqso, int nsec, bool lsubtract)
      : self_(self), nfqso_(nfqso), nsec_(nsec), lsubtract_(lsubtract) {}

  // The candidate in hand: sync strength over 1 (linear SNR measure),
  // refined frequency f1 [Hz] and start sample itbest of symbol 1 in the
  // 666.67-Hz baseband.
  void set_candidate(float snrlin, float f1, int itbest) {
    snrlin_ = snrlin;
    f1_ = f1;
    itbest_ = itbest;
  }

  // finished: reported (or hidden) and counted, or a duplicate; rejected:
  // blank, not unpacked, or judged false.
  pass_verdict accept(const pass_decode& d);

  // Messages recorded so far in this call (duplicates are not recorded).
  int nrecorded() const { return nlisted_ + static_cast<int>(overflow_.size()); }

 private:
  bool is_duplicate(const fstr<37>& m) const;
  void record(const fstr<37>& m);
  bool hidden(const fstr<37>& m, int i3, int n3) const;
  void add_pending_special(const message_bits& bits) const;
  void report(int nsnr, float xdt, const fstr<37>& m, const char* servis) const;

  ft4_decoder& self_;
  int nfqso_, nsec_;
  bool lsubtract_;
  farray<fstr<37>, 1, kNdecodes> decodes_;
  int nlisted_ = 0;
  // Messages beyond a full list, kept so that they too are reported once.
  std::vector<fstr<37>> overflow_;
  float snrlin_ = 0.0f, f1_ = 0.0f;
  int itbest_ = 0;
};

}  // namespace zv::ft4
