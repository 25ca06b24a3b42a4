// FT8 shared state: the one process-wide instance `ft8_mod1`.
//
// Units: frequencies in Hz, time offsets (dt) in seconds, SNR in dB,
// samples at 12000 Hz (dd8) or 200 Hz (the 32-sample waveform tables).
// Indices are as the decoder is written: from 1 unless a range is given;
// a last index 1..24 is the thread index of an FT8 section.
//
// Thread rules (who may write what, and under which lock):
//  - identity, option and request copies, period-history clears and
//    rotation, incall, avexdt, sbase, the a-priori bit and tone tables
//    and every table built by cwfilter (call list included): main thread
//    only, between the parallel regions;
//  - the named locks are the mutexes of `ft8_mod1.locks` (plain mutexes
//    rather than OpenMP critical sections, so that the race checker sees
//    them).  Inside the FT8 sections every access, read or write, to a
//    guarded variable takes its lock:
//      update_arrays      ndecodes, allmessages, allsnrs, allfreq,
//                         calldteven, calldtodd
//      update_edgemsg     edgemsg
//      update_structures  nmsg, even, odd
//      fox_freq           nfspecial, n10special, nispecial
//      store_nonstdcall   nonstdc         store_mmbasecall  mmbasecall
//      lastrxmsg          lastrxmsg together with lasthcall (one unit)
//      row53              row 53 of msg, itone56, idtone56 (one unit)
//    Outside the sections (main thread) no lock is needed;
//  - lqsomsgdcd, lmshv, lpelmix and the flag of the period records are
//    relaxed atomics: any section may set them and read them afresh;
//  - lastrxmsg, lasthcall, lqsomsgdcd, lmshv, lpelmix, nonstdc,
//    mmbasecall and row 53 of the partner tables are reached inside the
//    sections through ft8_section_contact.h, which
//    keeps each section's changes apart until the next meeting point
//    when several sections run;
//  - per-section columns and entries (evencq..oddqso column nthr,
//    nincallthr(nthr), ncandallthr(nthr), the section's slice of
//    msgincall/xdtincall, the follow-up tables msgsd76..csyncsdcq and
//    idtone25row1 of entry nthr): written by their own section only, or
//    for it at a meeting point while no section decodes.
// The FT8 subsystem owns this header; other subsystems read the fields
// named in their interfaces and write only what the host copies in.
#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "support/cfloat.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

namespace ft8 {

// A value that sections may read and write concurrently without a lock:
// every load and store is a relaxed atomic access, yet the holder stays
// an ordinary copyable value (the period lists are copied whole by the
// rotation on the main thread).
template <typename T>
class relaxed {
 public:
  relaxed() = default;
  relaxed(T v) : v_(v) {}  // NOLINT: reads like the plain value
  relaxed(const relaxed& o) : v_(o.load()) {}
  relaxed& operator=(const relaxed& o) { store(o.load()); return *this; }
  relaxed& operator=(T v) { store(v); return *this; }
  operator T() const { return load(); }  // NOLINT
  T load() const { return std::atomic_ref<T>(const_cast<T&>(v_)).load(std::memory_order_relaxed); }
  void store(T v) { std::atomic_ref<T>(v_).store(v, std::memory_order_relaxed); }

 private:
  alignas(std::atomic_ref<T>::required_alignment) T v_{};
};

constexpr int kNsections = 24;       // most FT8 sections at once
constexpr int kMaxDecodes = 200;     // reported messages per period
constexpr int kNmsgHistory = 180;    // records of even/odd
constexpr int kNdd8 = 180000;        // samples of one FT8 period

// Period message: even_struct, odd_struct, evencopy_struct, oddcopy_struct.
struct period_msg {
  float freq;             // Hz
  float dt;               // s
  relaxed<int> flag;      // 1 valid, 0 empty or already used (a section
                          // clears it after following the record up)
  fstr<37> msg;
};

// Stored signal: evencq/oddcq/evenmyc/oddmyc/evenqso/oddqso records.
struct stored_signal {
  float freq;                            // Hz; 6000 empty; > 5001 ends a list
  float dt;                              // s
  farray2<cfloat, 0, 7, 1, 79> csymb;    // (tone bin 0..7, symbol 1..79)
};

struct lastrxmsg_struct {
  float dt;
  int flag;          // 1: holds a message from the current partner
  fstr<37> msg;
};

struct incall_struct {
  float dt;
  fstr<37> msg;
};

struct calldt_struct {
  float dt;
  fstr<12> call;
};

// The locks of the shared state (see the thread rules above).
struct ft8_locks {
  std::mutex update_arrays, update_edgemsg, update_structures, fox_freq;
  std::mutex store_nonstdcall, store_mmbasecall, lmshv, lpelmix;
  std::mutex lastrxmsg;  // lastrxmsg with lasthcall
  std::mutex row53;      // row 53 of msg, itone56, idtone56
};

// Call-sign list: entries of 7 characters, codes of the prefix index.
constexpr int kNcallCodes = 36;  // '0'..'9' -> 1..10, 'A'..'Z' -> 11..36

}  // namespace ft8

struct ft8_mod1_t {
  // Audio and request copies.
  farray<float, 1, ft8::kNdd8> dd8;
  // Guards dd8 while the FT8 sections run: readers of the whole period
  // (candidate search, downsampler spectra) hold it shared, each
  // subtraction or carrier removal holds it exclusively, so that every
  // change is one indivisible update with respect to the other sections.
  std::shared_mutex dd8_guard;
  int kin;
  bool live;
  fstr<12> mycall, hiscall, mybcall, hisbcall;
  fstr<4> hisgrid4;
  fstr<64> actcall;
  fstr<20> datetime;
  fstr<37> msgroot;
  int msgrootlen;
  int mycalllen1;
  bool lmycallstd, lhiscallstd, lagcc, lapmyc, lhound;
  bool lskiptx1, lenabledxcsearch, lwidedxcsearch;
  bool ltxtimer, ldiskdata, ltxing, lmultinst;
  int nlasttx;
  int nft8passes, nft8swlpasses;
  int nfawide, nfbwide;
  fstr<12> mycall12_0 = "dummy", mycall12_00 = "dummy", hiscall12_0 = "dummy";

  // Flags set by decoders.
  bool lagccbail;
  ft8::relaxed<bool> lmshv, lpelmix;
  ft8::relaxed<int> lqsomsgdcd;  // 0/1

  // Decode history of the current period.
  int ndecodes;
  farray<fstr<37>, 1, ft8::kMaxDecodes> allmessages;
  farray<int, 1, ft8::kMaxDecodes> allsnrs;
  farray<float, 1, ft8::kMaxDecodes> allfreq;
  farray<fstr<26>, 1, 5> edgemsg;
  ft8::ft8_locks locks;
  farray<ft8::period_msg, 1, ft8::kNmsgHistory> even, odd;
  int nmsg;
  farray<ft8::calldt_struct, 1, ft8::kNmsgHistory> calldteven, calldtodd;

  // History across periods.
  farray<ft8::period_msg, 1, ft8::kNmsgHistory> evencopy, oddcopy;
  farray2<ft8::stored_signal, 1, 20, 1, ft8::kNsections> evencq, oddcq;
  farray2<ft8::stored_signal, 1, 5, 1, ft8::kNsections> evenmyc, oddmyc;
  farray2<ft8::stored_signal, 1, 1, 1, ft8::kNsections> evenqso, oddqso;
  ft8::lastrxmsg_struct lastrxmsg;  // with lasthcall under locks.lastrxmsg
  fstr<12> lasthcall;
  farray<fstr<37>, 1, 174> msgincall;
  farray<float, 1, 174> xdtincall;
  farray<int, 1, ft8::kNsections> nincallthr;
  farray<int, 0, ft8::kNsections> maskincallthr;  // set by the constructor
  farray<ft8::incall_struct, 1, 30> incall;

  // Pending special decodes (-4 = empty).
  farray<int, 1, 12> nfspecial, n10special, nispecial;

  // Statistics.
  float avexdt;
  farray<float, 1, ft8::kNsections> sumxdtt;
  farray<int, 1, ft8::kNsections> ncandallthr;
  farray<float, 1, 1920> sbase;  // dB per 3.125 Hz bin

  // Call validation.  The call-sign list "ALLCALL7.TXT": acall(1..ncalls)
  // in file order, acall(ncalls+1) blank; pfxidx/pfxlen give the first
  // place and length of the group of each 3-character prefix (0: none),
  // indexed by character codes 1..36.  Built once by index_allcall7.
  fvec<fstr<7>> acall = fvec<fstr<7>>(1, 1);
  int ncalls = 0;
  farray3<int, 1, ft8::kNcallCodes, 1, ft8::kNcallCodes, 1, ft8::kNcallCodes> pfxidx;
  farray3<int, 1, ft8::kNcallCodes, 1, ft8::kNcallCodes, 1, ft8::kNcallCodes> pfxlen;
  farray<fstr<12>, 1, 30> nonstdc;
  fstr<12> mmbasecall;

  // A-priori bit tables (+-1 after cwfilter / the a-priori builder).
  farray<int, 1, 29> mcq;
  farray<int, 1, 19> mrrr, mrr73, m73;
  farray<int, 1, 58> apsym, apsymdxns1, apsymdxstd, apsymmyns2;
  farray<int, 1, 77> apcqsym, apsymdxns73, apsymdxns732, apsymdxnsr73, apsymdxnsrr73,
      apsymdxnsrrr, apsymmyns73, apsymmynsrr73, apsymmynsrrr;
  farray<int, 1, 29> apsymmyns1;
  farray<int, 1, 66> apsymsp;

  // A-priori tone tables (built by the known-message tone builders).
  farray<fstr<37>, 1, 56> msg;
  farray2<int, 1, 56, 1, 79> itone56;
  farray2<int, 1, 56, 1, 58> idtone56;
  farray<int, 1, 58> idtonespec, idtonefox73, idtonecqdxcns, idtonedxcns73, idtonemyc;
  farray2<cfloat, 1, 19, 1, 32> csynce;
  // Follow-up tables: one instance per section, entry nthr
  // (msgsd76(nthr)(i), itone76(nthr)(i, j), ...).
  farray<farray<fstr<37>, 1, 76>, 1, ft8::kNsections> msgsd76;
  farray<farray2<int, 1, 76, 1, 79>, 1, ft8::kNsections> itone76;
  farray<farray2<int, 1, 76, 1, 58>, 1, ft8::kNsections> idtone76;
  farray<farray2<cfloat, 1, 19, 1, 32>, 1, ft8::kNsections> csyncsd;
  farray<farray2<cfloat, 1, 58, 1, 32>, 1, ft8::kNsections> csyncsdcq;
  // Data tones of the 25 CQ messages: rows 2..25 shared (built once);
  // row 1 is per section, idtone25row1(j, nthr), and row 1 of idtone25
  // itself stays unused.
  farray2<int, 1, 25, 1, 58> idtone25;
  farray2<int, 1, 58, 1, ft8::kNsections> idtone25row1;

  // Waveform, template and filter tables built once by cwfilter.
  float twopi, pivalue;
  float dt;  // 1/12000 s
  farray<float, 1, 7> twindow;
  farray<float, 0, 54> windowc1;
  float facc1;
  float facx;
  farray<float, 1, 200> windowx;
  farray2<bool, 0, 511, 0, 8> one;
  farray<float, 1, 5760> pulse;
  farray<cfloat, 0, 65536> ctab;
  farray2<cfloat, 1, 7, 1, 32> csync;
  farray2<cfloat, 1, 8, 1, 32> csynccq;
  farray2<cfloat, 1, 8, 1, 32> csig8;
  farray2<cfloat, 1, 11, 1, 32> ctwkw;
  farray2<cfloat, 1, 15, 1, 32> ctwkm;
  farray<cfloat, 1, 256> ctwk256;
  farray2<std::int8_t, 1, 91, 1, 174> gen;
  farray2<std::int8_t, 1, 83, 1, 91> gen_dec;
  farray<cfloat, 1, 3500> cw3500x2;
  farray<cfloat, 1, 3200> cw3200x2;
  farray<cfloat, 1, 1800> cw1800x2;
  farray<cfloat, 1, 209> cw3700;
  farray<cfloat, 1, 155> cw4000x2;
  farray<cfloat, 1, 237> cw3920x2, cw3890x2;
  farray<cfloat, 1, 241> cw1350w;
  farray<cfloat, 1, 225> cw5500ft70;
  farray<float, 0, 2000> ec4000;
  // 64-tap low-pass of the candidate decoder (constant).
  farray<float, 1, 64> rfilt;

  ft8_mod1_t();
};

// The process-wide FT8 shared state.  Large (tens of MB with its tables):
// one static instance, never copied.
extern ft8_mod1_t ft8_mod1;

namespace ft8 {
// FT8 constants.
inline constexpr int icos7[7] = {3, 1, 4, 0, 6, 5, 2};   // Costas array, index 0..6
inline constexpr int graymap[8] = {0, 1, 3, 2, 5, 6, 4, 7};  // 3-bit value -> tone, index 0..7

// Section index (1..24) of the calling thread while it runs the FT8
// driver; set by ft8_decoder::decode at entry, so that routines deep in
// the chain (fine sync, known-message decoders) find their section's
// own tables without an extra argument.  1 outside the sections.
inline thread_local int this_section = 1;
}  // namespace ft8

}  // namespace zv
