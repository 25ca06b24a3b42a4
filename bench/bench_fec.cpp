// Decoding rates of the error-correction codes on inputs at the edge of
// decodability: belief propagation at the FT8 iteration count, ordered
// statistics at the FT8 depths 3 and 5, the JT9 Fano decoder and the JT65
// soft-decision Reed-Solomon decoder at a typical trial budget.  Every
// decode is checked; items per second are decodes per second on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "state/ft8_mod1.h"
#include "state/jt65_mod2.h"

namespace zv {
namespace {

struct ldpc_frame {
  std::int8_t cw[174];
  float llr[174];
};

// Random codewords through BPSK and Gaussian noise at ebno_db.
ldpc_frame make_ldpc_frame(std::mt19937& rng, float ebno_db) {
  const float sigma = std::sqrt(1.0f / (2.0f * (91.0f / 174.0f) * std::pow(10.0f, ebno_db / 10.0f)));
  std::normal_distribution<float> noise(0.0f, sigma);
  ldpc_frame f;
  std::int8_t m77[77];
  for (auto& b : m77) b = static_cast<std::int8_t>(rng() & 1u);
  encode174_91(m77, f.cw);
  for (int i = 0; i < 174; ++i) f.llr[i] = 2.0f * ((f.cw[i] ? 1.0f : -1.0f) + noise(rng)) / (sigma * sigma);
  return f;
}

void prepare_generators() {
  ldpc174_fill_gen(ft8_mod1.gen);
  ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
}

bool bp_decodes(const ldpc_frame& f, int& iter) {
  const std::int8_t apmask[174] = {};
  std::int8_t m77[77], cw[174];
  int nh = 0;
  bpdecode174_91(f.llr, apmask, 30, m77, cw, nh, iter);
  return nh >= 0 && std::equal(cw, cw + 174, f.cw);
}

bool osd_decodes(const ldpc_frame& f, int ndeep) {
  const std::int8_t apmask[174] = {};
  std::int8_t m77[77], cw[174];
  int nh = 0;
  float dmin = 0.0f;
  osd174_91(f.llr, apmask, ndeep, m77, cw, nh, dmin);
  return nh >= 0 && std::equal(cw, cw + 174, f.cw);
}

// Frames at 2.5 dB that belief propagation decodes after at least three
// iterations.
const std::vector<ldpc_frame>& bp_frames() {
  static const std::vector<ldpc_frame> frames = [] {
    std::mt19937 rng(174u);
    std::vector<ldpc_frame> v;
    while (v.size() < 64) {
      const ldpc_frame f = make_ldpc_frame(rng, 2.5f);
      int iter = 0;
      if (bp_decodes(f, iter) && iter >= 3) v.push_back(f);
    }
    return v;
  }();
  return frames;
}

// Frames at 2 dB that belief propagation misses and ordered statistics at
// depth 3 decodes.
const std::vector<ldpc_frame>& osd_frames() {
  static const std::vector<ldpc_frame> frames = [] {
    prepare_generators();
    std::mt19937 rng(91u);
    std::vector<ldpc_frame> v;
    while (v.size() < 32) {
      const ldpc_frame f = make_ldpc_frame(rng, 2.0f);
      int iter = 0;
      if (!bp_decodes(f, iter) && osd_decodes(f, 3)) v.push_back(f);
    }
    return v;
  }();
  return frames;
}

void BM_bpdecode174_91(benchmark::State& state) {
  const auto& frames = bp_frames();
  std::size_t k = 0;
  for (auto _ : state) {
    int iter = 0;
    if (!bp_decodes(frames[k], iter)) {
      state.SkipWithError("wrong belief-propagation result");
      break;
    }
    k = (k + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_bpdecode174_91);

void BM_osd174_91(benchmark::State& state) {
  const int ndeep = static_cast<int>(state.range(0));
  const auto& frames = osd_frames();
  std::size_t k = 0;
  for (auto _ : state) {
    if (!osd_decodes(frames[k], ndeep)) {
      state.SkipWithError("wrong ordered-statistics result");
      break;
    }
    k = (k + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_osd174_91)->Arg(3)->Arg(5);

// JT9 frames whose soft symbols carry noise of 0.9 times the signal; only
// those the decoder gets with a budget of 10000 cycles per bit are kept.
struct fano_frame {
  int dgen[12];
  std::int8_t soft[206];
};

bool fano_decodes(const fano_frame& f) {
  fstr<22> msg;
  bool ltext = false;
  int words[12] = {};
  jt9fano(f.soft, 10000, msg, ltext, words);
  return !msg.is_blank() && std::equal(words, words + 12, f.dgen);
}

const std::vector<fano_frame>& fano_frames() {
  static const std::vector<fano_frame> frames = [] {
    std::mt19937 rng(232u);
    std::normal_distribution<float> noise(0.0f, 0.9f * 40.0f);
    std::vector<fano_frame> v;
    const fstr<22> texts[4] = {"CQ K1ABC FN42", "K1ABC W9XYZ EN37", "W9XYZ K1ABC -19", "K1ABC W9XYZ RRR"};
    for (int tries = 0; v.size() < 32 && tries < 4000; ++tries) {
      fano_frame f;
      int itype = 0;
      if (!packmsg(texts[tries % 4], f.dgen, itype)) std::abort();
      std::uint8_t d[13];
      entail(f.dgen, d);
      std::int8_t bits[206], soft[206];
      encode232(d, 206, bits);
      for (int i = 0; i < 206; ++i)
        soft[i] = static_cast<std::int8_t>(
            std::clamp(std::lround((bits[i] ? 40.0f : -40.0f) + noise(rng)), -127L, 127L));
      interleave9(soft, 1, f.soft);  // as sent ...
      interleave9(f.soft, -1, soft);  // ... and as the receiver deinterleaves
      std::copy(soft, soft + 206, f.soft);
      if (fano_decodes(f)) v.push_back(f);
    }
    return v;
  }();
  return frames;
}

void BM_jt9fano(benchmark::State& state) {
  const auto& frames = fano_frames();
  if (frames.empty()) {
    state.SkipWithError("no decodable frame");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    if (!fano_decodes(frames[k])) {
      state.SkipWithError("wrong Fano result");
      break;
    }
    k = (k + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_jt9fano);

// JT65 candidates whose tones sit in complex Gaussian noise at a level
// where about 40 of the 63 symbols come out wrong; only the frames that
// the decoder gets with a budget of 10000 trials are kept.
struct rs_frame {
  int dgen[12];
  int mrsym[63], mrprob[63], mr2sym[63], mr2prob[63];
  farray2<float, 1, 64, 1, 63> s3a;
};

bool rs_decodes(const rs_frame& f, int* param) {
  jt65_mod2.s3a = f.s3a;
  int correct[63] = {};
  ftrsd2(f.mrsym, f.mrprob, f.mr2sym, f.mr2prob, 10000, 1, correct, param);
  for (int i = 0; i < 12; ++i)
    if (correct[i] != f.dgen[11 - i]) return false;
  return true;
}

const std::vector<rs_frame>& rs_frames() {
  static const std::vector<rs_frame> frames = [] {
    std::mt19937 rng(6312u);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const float amp = 2.4f;  // signal amplitude over unit noise per component
    std::vector<rs_frame> v;
    for (int tries = 0; v.size() < 8 && tries < 400; ++tries) {
      auto f = std::make_unique<rs_frame>();
      for (int& d : f->dgen) d = static_cast<int>(rng() % 64u);
      int tones[63];
      rs_encode(f->dgen, tones);
      interleave63(tones, 1);
      graycode(tones, 63, 1, tones);
      auto& s3 = jt65_mod2.s3;
      for (int j = 1; j <= 63; ++j) {
        for (int t = 1; t <= 64; ++t) {
          const float re = noise(rng) + (t == tones[j - 1] + 1 ? amp : 0.0f);
          const float im = noise(rng);
          s3(t, j) = re * re + im * im;
        }
      }
      f->s3a = s3;
      demod64a(f->mrsym, f->mrprob, f->mr2sym, f->mr2prob);
      graycode65(f->mrsym, 63, -1);
      graycode65(f->mr2sym, 63, -1);
      interleave63(f->mrsym, -1);
      interleave63(f->mr2sym, -1);
      interleave63(f->mrprob, -1);
      interleave63(f->mr2prob, -1);
      int param[6] = {};
      const bool ok = rs_decodes(*f, param);
      if (ok) v.push_back(*f);
    }
    return v;
  }();
  return frames;
}

void BM_ftrsd2(benchmark::State& state) {
  const auto& frames = rs_frames();
  if (frames.empty()) {
    state.SkipWithError("no decodable frame");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    int param[6] = {};
    if (!rs_decodes(frames[k], param)) {
      state.SkipWithError("wrong soft-decision RS result");
      break;
    }
    k = (k + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ftrsd2);

}  // namespace
}  // namespace zv
