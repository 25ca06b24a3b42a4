// What the three JT9-family decode drivers share: the Fano-and-hint step
// (decode9, decode10), the record of one call's reports (duplicates and
// the bins already done), the partner rule of the hint step and the
// quality mark.
//
// Thread rules: each driver owns its own book and remembered report; the
// dual-mode driver runs in the JT9 section of mode 74, the others on the
// main thread.
#pragma once

#include <ctime>
#include <vector>

#include "jt9/jt9_chain.h"
#include "support/fstr.h"

namespace zv::jt9 {

// The hint settings of one request.
struct hint_settings {
  bool lhint = false;
  bool lhintoff = false;
  int nlasttx = 0;
  fstr<6> mycall;   // first six characters of the own call
  fstr<6> hiscall;  // first six of the partner's call
  fstr<4> hisgrid;  // first four of the partner's grid
};

// Result of the Fano-and-hint step.
struct decode9_out {
  fstr<22> msg;        // blank when nothing was decoded
  bool lfree = false;  // a Fano-decoded free text
  bool lhinted = false;
  char chint = ' ';    // '*' when a hint decoder accepted
  int idat[12] = {};   // the Fano result's 6-bit words
  sym69_t ihintsym{};  // channel symbols of the accepted hint message
};

// Fano decoding of the chain's soft bits with the step limit `limit` (when
// lfano), then, when Fano gives nothing and the conditions hold, the hint
// decoders chosen by nlasttx.  decode9 tries hints only when nmodetx is 9.
void decode9(const chain_out& c, int limit, const hint_settings& h, bool lhintok, bool lfano,
             int nmodetx, bool ldtgiven, decode9_out& r);
void decode10(const chain_out& c, int limit, const hint_settings& h, bool lhintok, bool lfano,
              bool ldtgiven, decode9_out& r);

// The last report near the QSO frequency addressed to the own call.
struct rxfdec_t {
  float freq = 0.0f;  // Hz
  float dt = 0.0f;    // s
  fstr<22> msg;
};

// The hint step's target: the remembered report of the partner when the
// partner rule holds (then ldtgiven), else the QSO frequency.
struct hint_target {
  float fcand = 0.0f;
  bool ldtgiven = false;
  float dtgiven = 0.0f;
};
hint_target hint_step_target(int ipass, int nfqso, const rxfdec_t& rxf, const fstr<12>& hiscall);

// Updates rxf when a plain (not free-text) report lies within 2 Hz of the
// QSO frequency and begins with the own call's first four characters.
void remember_report(rxfdec_t& rxf, const decode9_out& r, float fsig, float dtsig, int nfqso,
                     const fstr<12>& mycall);

// Quality mark of a report: '*' hint, ',' free text within 3 Hz of the QSO
// frequency, '.' free text further away, ' ' a standard message.
char quality_mark(const decode9_out& r, float fcand, int nfqso);

// Reports of one call: the bins done and the messages reported.
class call_book {
 public:
  explicit call_book(int nbins) : done_(static_cast<std::size_t>(nbins) + 1, 0), nbins_(nbins) {}
  void clear_done() { std::fill(done_.begin(), done_.end(), 0); }
  // Bins lo..hi (clipped to the bins that exist) are done.
  void mark_done(int lo, int hi);
  bool done(int bin) const { return bin >= 1 && bin <= nbins_ && done_[static_cast<std::size_t>(bin)] != 0; }
  // An earlier entry with the same first nchar characters whose bin lies
  // within `within` bins of `bin`.
  bool duplicate(const fstr<22>& msg, int nchar, int bin, int within) const;
  // Records a report (the first 200 of a call).
  void remember(int bin, const fstr<22>& msg);

 private:
  struct entry {
    int bin;
    fstr<22> msg;
  };
  std::vector<char> done_;
  std::vector<entry> dec_;
  int nbins_;
};

// Whether hints may be tried on the chain's result: within 2 Hz of the QSO
// frequency and starting between -0.5 and 1.5 s.
bool hint_in_reach(const chain_out& o, int nfqso);

// What a JT9 driver asks of one candidate: a general candidate needs a
// clear sync or is dropped; one near the QSO frequency runs Fano only with
// a fair sync; the hint step never runs Fano.
enum class candidate_kind { near_qso, hint, general };

// The step both JT9 drivers take after the chain: the sync gate of the
// kind, decode9 (hints only near the QSO frequency and start), and the
// duplicate check against book (a hinted message at the QSO bin nqsobin,
// others at bin).  True when r holds a new message to report.
bool decode9_candidate(const chain_out& o, candidate_kind k, int limit, const hint_settings& hs,
                       int nfqso, int nmodetx, bool ldtgiven, int bin, int nqsobin,
                       const call_book& book, decode9_out& r);

// Processor time of the process since `start` [s].
inline float cpu_seconds_since(std::clock_t start) {
  return static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC);
}

// Half-width in JT10 bins of the area marked done around a report of this
// SNR [dB]: stronger signals spread further.
int jt10_done_width(int snr);

// nint of an SNR estimate that may be far out of range.
int snr_db(float snrest);

}  // namespace zv::jt9
