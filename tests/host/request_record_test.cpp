// The parameter record: its layout, the audio copy out of the block, and
// the checks made where the record enters.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "host/host_loop.h"
#include "host/params_fields.h"
#include "host/request_check.h"
#include "state/jt65_mod6.h"

namespace zv {
namespace {

TEST(RecordLayout, FieldTableCoversEveryByteButReservedOnes) {
  // Fields may not overlap, and only the reserved gaps and the padding
  // are left out of the table.
  std::vector<int> owner(sizeof(params_t), -1);
  for (std::size_t i = 0; i < params_fields.size(); ++i) {
    const auto& f = params_fields[i];
    for (std::size_t b = f.offset; b < f.offset + f.size; ++b) {
      ASSERT_LT(b, sizeof(params_t)) << f.name;
      EXPECT_EQ(owner[b], -1) << f.name << " overlaps at byte " << b;
      owner[b] = static_cast<int>(i);
    }
  }
  std::set<std::size_t> unnamed;
  for (std::size_t b = 0; b < owner.size(); ++b)
    if (owner[b] < 0) unnamed.insert(b);
  std::set<std::size_t> reserved;
  for (std::size_t b = 0x08a; b < 0x0b4; ++b) reserved.insert(b);
  for (std::size_t b = 0x0c4; b < 0x0c8; ++b) reserved.insert(b);
  for (std::size_t b = 0x104; b < 0x108; ++b) reserved.insert(b);
  reserved.insert({0x16e, 0x16f});
  EXPECT_EQ(unnamed, reserved);
  EXPECT_EQ(sizeof(params_t), 368u);
  ASSERT_NE(find_params_field("lsuggest"), nullptr);
  EXPECT_EQ(find_params_field("lsuggest")->offset, 365u);
  EXPECT_EQ(find_params_field("nosuch"), nullptr);
}

// A block's two sample arrays, filled on the heap.
struct audio_arrays {
  std::vector<std::int32_t> iaudio = std::vector<std::int32_t>(shm::kNaudio);
  std::vector<float> raudio = std::vector<float>(shm::kNaudio);
};

params_t record(int nmode) {
  params_t p;
  std::memset(&p, 0, sizeof p);
  p.nmode = nmode;
  return p;
}

TEST(AudioCopy, RealSamplesUnlessSilentAtTheProbes) {
  auto a = std::make_unique<audio_arrays>();
  for (std::size_t i = 0; i < shm::kNaudio; ++i) {
    a->iaudio[i] = 7;
    a->raudio[i] = 0.5f;
  }
  params_t p = record(8);
  copy_request_audio(p, a->iaudio.data(), a->raudio.data());
  EXPECT_EQ(ft8_mod1.dd8(1), 0.5f);
  EXPECT_EQ(ft8_mod1.dd8(180000), 0.5f);
  EXPECT_EQ(jt65_mod6.dd(1), 0.5f);  // samples pass through dd

  // Real samples only between the probe windows of FT8: integers are used.
  for (int i : {1, 10, 76001, 76010, 151670, 151680}) a->raudio[static_cast<std::size_t>(i - 1)] = 0.0f;
  for (int i = 1; i <= 10; ++i) a->raudio[static_cast<std::size_t>(i - 1)] = 0.0f;
  for (int i = 76001; i <= 76010; ++i) a->raudio[static_cast<std::size_t>(i - 1)] = 0.0f;
  for (int i = 151670; i <= 151680; ++i) a->raudio[static_cast<std::size_t>(i - 1)] = 0.0f;
  copy_request_audio(p, a->iaudio.data(), a->raudio.data());
  EXPECT_EQ(ft8_mod1.dd8(5000), 7.0f);

  // A sample that is not a number in probe windows that are otherwise
  // silent is silence too: the integers are used.
  a->raudio[0] = std::nanf("");
  testing::internal::CaptureStderr();
  copy_request_audio(p, a->iaudio.data(), a->raudio.data());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ft8_mod1.dd8(1), 7.0f);
  EXPECT_EQ(ft8_mod1.dd8(5000), 7.0f);
  EXPECT_TRUE(std::isnan(a->raudio[0])) << "the block itself is never written";
}

// One NaN or infinity would spread through every spectrum of the period:
// in the real copy each becomes silence, the other samples pass unchanged,
// and one line on standard error counts them.  The probe reads the samples
// as they came, so a NaN in a probe window makes the sum a NaN, which
// hands the period to the integer copy (same audio, nothing to count),
// while an infinity there leaves the real copy in charge.
TEST(AudioCopy, NonFiniteRealSamplesBecomeSilence) {
  auto a = std::make_unique<audio_arrays>();
  std::fill(a->iaudio.begin(), a->iaudio.end(), 3);
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct c {
    int nmode;
    std::vector<std::pair<int, float>> at;  // 1-based samples made non-finite
    bool real;                              // the real copy is decoded
  };
  const std::vector<c> cases = {
      {8, {{5000, nan}, {180000, inf}}, true},
      {4, {{73728, -inf}}, true},
      {65, {{11, nan}, {623990, inf}, {450000, -inf}}, true},
      {8, {{76005, inf}}, true},  // an infinite probe sum still exceeds the floor
      {74, {{300010, -inf}, {5, inf}}, true},  // |x| of either sign: the sum stays infinite
      {8, {{1, nan}, {76005, inf}, {151680, -inf}}, false},
      {4, {{30010, nan}, {60470, inf}}, false},
      {65, {{300000, nan}}, false},
      {74, {{10, nan}, {623991, inf}}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.nmode) + " sample " + std::to_string(k.at[0].first));
    std::fill(a->raudio.begin(), a->raudio.end(), 0.25f);
    for (const auto& [i, v] : k.at) a->raudio[static_cast<std::size_t>(i - 1)] = v;
    params_t p = record(k.nmode);
    testing::internal::CaptureStderr();
    copy_request_audio(p, a->iaudio.data(), a->raudio.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              k.real ? " " + std::to_string(k.at.size()) +
                           " audio sample(s) not a finite number; decoded as silence\n"
                     : "");
    for (const auto& [i, v] : k.at) {
      const float want = k.real ? 0.0f : 3.0f;
      EXPECT_EQ(jt65_mod6.dd(i), want) << i;
      if (k.nmode == 8) {
        EXPECT_EQ(ft8_mod1.dd8(i), want) << i;
      }
      if (k.nmode == 4) {
        EXPECT_EQ(ft4_mod1.dd4(i), want) << i;
      }
      EXPECT_EQ(jt65_mod6.dd(i > 1 ? i - 1 : i + 1), k.real ? 0.25f : 3.0f) << i;
      EXPECT_FALSE(std::isfinite(a->raudio[static_cast<std::size_t>(i - 1)])) << "block written";
    }
  }
  // Finite audio says nothing.
  std::fill(a->raudio.begin(), a->raudio.end(), 0.25f);
  params_t p = record(65);
  testing::internal::CaptureStderr();
  copy_request_audio(p, a->iaudio.data(), a->raudio.data());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(AudioCopy, Ft8FileDataBlocks) {
  auto a = std::make_unique<audio_arrays>();
  for (std::size_t i = 0; i < shm::kNaudio; ++i) a->iaudio[i] = 3;
  struct c {
    bool lswl, lfileshort;
    int blocks;
  };
  for (const auto& k : std::vector<c>{{false, false, 49}, {false, true, 48}, {true, true, 51}}) {
    params_t p = record(8);
    p.ldiskdata = 1;
    p.lswl = k.lswl;
    p.lfileshort = k.lfileshort;
    p.nhalfsym = 7;
    copy_request_audio(p, a->iaudio.data(), a->raudio.data());
    EXPECT_EQ(p.nhalfsym, k.blocks);
    EXPECT_EQ(ft8_mod1.dd8(k.blocks * 3456), 3.0f);
    EXPECT_EQ(ft8_mod1.dd8(k.blocks * 3456 + 1), 0.0f);
    EXPECT_EQ(ft8_mod1.dd8(180000), 0.0f);
  }
}

TEST(AudioCopy, ProbeWindowEdgesAndFileData) {
  // One real sample of 0.01 decides: inside a probe window the real
  // samples are taken, just outside it the integers.  File data always
  // take the integers.
  struct c {
    int nmode, sample;
    bool ldiskdata, real;
  };
  const std::vector<c> cases = {
      {8, 1, false, true},          {8, 10, false, true},       {8, 11, false, false},
      {8, 76000, false, false},     {8, 76001, false, true},    {8, 76010, false, true},
      {8, 151669, false, false},    {8, 151670, false, true},   {8, 151680, false, true},
      {8, 151681, false, false},    {4, 30001, false, true},    {4, 30011, false, false},
      {4, 60469, false, false},     {4, 60470, false, true},    {4, 60480, false, true},
      {65, 299999, false, false},   {65, 300000, false, true},  {74, 300010, false, true},
      {9, 300011, false, false},    {10, 623990, false, false}, {7, 623991, false, true},
      {65, 624000, false, true},    {4, 1, true, false},        {65, 300000, true, false},
  };
  auto a = std::make_unique<audio_arrays>();
  for (std::size_t i = 0; i < shm::kNaudio; ++i) a->iaudio[i] = 2;
  for (const auto& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.nmode) + " sample " + std::to_string(k.sample) +
                 (k.ldiskdata ? " file" : ""));
    std::fill(a->raudio.begin(), a->raudio.end(), 0.0f);
    a->raudio[static_cast<std::size_t>(k.sample - 1)] = 0.01f;
    params_t p = record(k.nmode);
    p.ldiskdata = k.ldiskdata;
    copy_request_audio(p, a->iaudio.data(), a->raudio.data());
    EXPECT_EQ(jt65_mod6.dd(k.sample), k.real ? 0.01f : 2.0f);
    const int n = k.nmode == 8 ? 180000 : k.nmode == 4 ? 73728 : 624000;
    const int last = k.sample == n ? n - 1 : n;  // the mode's last sample, or the one before
    EXPECT_EQ(jt65_mod6.dd(last), k.real ? 0.0f : 2.0f);
    if (k.nmode == 4) {
      EXPECT_EQ(ft4_mod1.dd4(k.sample), jt65_mod6.dd(k.sample));
    }
    if (k.nmode == 8) {
      EXPECT_EQ(ft8_mod1.dd8(k.sample), jt65_mod6.dd(k.sample));
    }
  }
}

TEST(AudioCopy, JtModesFillAllOfDd) {
  auto a = std::make_unique<audio_arrays>();
  for (std::size_t i = 0; i < shm::kNaudio; ++i) a->raudio[i] = 1.0f;
  params_t p = record(65);
  copy_request_audio(p, a->iaudio.data(), a->raudio.data());
  EXPECT_EQ(jt65_mod6.dd(624000), 1.0f);
}

params_t valid_record(int nmode) {
  params_t p = record(nmode);
  p.nfa = 200;
  p.nfb = 4000;
  p.nfqso = 1500;
  p.kin = 180000;
  p.nsnrblock = nmode == 4 ? 16 : 40;
  p.nhalfsym = nmode == 8 ? 49 : nmode == 4 ? 21 : 173;
  p.nsamp8 = 70000;
  p.nft8passes = 3;
  p.nft8swlpasses = 4;
  p.nqsoprogress = 2;
  p.ntrials = 3;
  p.njt10effort = 1;
  p.njt65mult = 1;
  return p;
}

TEST(RequestCheck, ValidRecordsPassUntouched) {
  // A mode the engine does not decode is not refused: the request still
  // runs (and decodes nothing), so its record is checked like a JT one;
  // only the mode itself is named.
  for (int mode : {4, 8, 9, 10, 65, 74, 0, 7, 66, -8}) {
    params_t p = valid_record(mode);
    p.ndelay = -3;        // on time
    p.nzerosec = 15;      // whole FT8 period
    p.nft8threads = 30;   // one section
    const params_t before = p;
    testing::internal::CaptureStderr();
    check_request(p);
    const std::string err = testing::internal::GetCapturedStderr();
    if (decoded_mode(mode))
      EXPECT_EQ(err, "") << mode;
    else
      EXPECT_EQ(err, " request field nmode = " + std::to_string(mode) +
                         " is not a mode this engine decodes; nothing is decoded\n");
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << mode;
  }
}

// Record values that enter as sent: the QSO frequency is never clamped
// (the out-of-band test and the dual JT9 decoder judge it as sent), and
// band tops up to 6000 Hz are valid for the band measurements.
TEST(RequestCheck, QsoFrequencyAndHighBandTopsPassAsSent) {
  struct c {
    const char* field;
    int value, nmode;
  };
  const std::vector<c> cases = {
      {"nfqso", -1, 4},        {"nfqso", 5050, 4},      {"nfqso", 7000, 74},
      {"nfqso", INT_MIN, 8},   {"nfqso", INT_MAX, 65},  {"nfb", 4900, 8},
      {"nfb", 5000, 4},        {"nfb", 5500, 8},        {"nfb", 6000, 8},
      {"nfb", 6000, 74},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " = " + std::to_string(k.value));
    params_t p = valid_record(k.nmode);
    const params_field* f = find_params_field(k.field);
    ASSERT_NE(f, nullptr);
    std::memcpy(reinterpret_cast<unsigned char*>(&p) + f->offset, &k.value, 4);
    const params_t before = p;
    testing::internal::CaptureStderr();
    check_request(p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
  }
}

TEST(RequestCheck, OutOfRangeFieldsAreClampedAndNamed) {
  struct c {
    const char* field;
    int value, nmode, want;
    int nlines = 1;  // lines on standard error
  };
  const std::vector<c> cases = {
      {"nfa", -5, 8, 0},          {"nfa", 9000, 8, 4900, 2},  // nfb 4000 follows up to 4969
      {"nfb", 100000, 8, 6000},   {"nfb", 6001, 4, 6000},
      {"nfb", 150, 8, 258},  // three noise bins above nfa 200
      {"kin", -1, 8, 0},          {"ndelay", 9999, 65, 520},
      {"nzerosec", -2, 8, 0},     {"nsnrblock", 0, 8, 1},
      {"nsnrblock", 53, 8, 52},   {"nsnrblock", 22, 4, 21},
      {"nsnrblock", 500, 65, 180}, {"nhalfsym", 180, 74, 179},
      {"nhalfsym", 185, 10, 184}, {"nhalfsym", -1, 9, 0},
      {"nsamp8", 78000, 74, 77328}, {"nsamp8", 80000, 9, 78000},
      {"nft8passes", 1000000, 8, 20}, {"nft8swlpasses", -4, 8, 0},
      {"nqsoprogress", 6, 8, 5},  {"nqsoprogress", -1, 4, 0},
      {"ntrials", 9, 65, 8},      {"njt10effort", 100, 10, 10},
      {"njt65mult", 1000, 65, 10},
      {"njt10depth", 300, 10, 10}, {"njt10depth", -1, 10, 0},
      {"njt65xpass", INT_MAX, 65, 10}, {"njt65xpass", 11, 74, 10},
      // an unknown mode is named as well
      {"nsnrblock", 500, 7, 180, 2}, {"nhalfsym", 185, 0, 179, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " = " + std::to_string(k.value));
    params_t p = valid_record(k.nmode);
    const params_field* f = find_params_field(k.field);
    ASSERT_NE(f, nullptr);
    auto* at = reinterpret_cast<unsigned char*>(&p) + f->offset;
    std::memcpy(at, &k.value, 4);
    testing::internal::CaptureStderr();
    check_request(p);
    const std::string err = testing::internal::GetCapturedStderr();
    int got;
    std::memcpy(&got, at, 4);
    EXPECT_EQ(got, k.want);
    EXPECT_NE(err.find(std::string(k.field) + " = " + std::to_string(k.value)), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), k.nlines) << err;
  }
}

}  // namespace
}  // namespace zv
