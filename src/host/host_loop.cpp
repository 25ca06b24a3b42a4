#include "host/host_loop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "host/dispatcher.h"
#include "state/prog_args.h"
#include "host/request_check.h"
#include "state/jt65_mod6.h"
#include "platform/platform.h"
#include "platform/shmem.h"
#include "support/fstr.h"

namespace zv {

namespace {

constexpr int kBlock = 3456;

// Sum of |x| over the inclusive 1-based sample ranges, in 32 bits.
float probe_sum(const float* x, std::initializer_list<std::pair<int, int>> windows) {
  float sum = 0.0f;
  for (auto [a, b] : windows)
    for (int i = a; i <= b; ++i) sum += std::fabs(x[i - 1]);
  return sum;
}

// A single NaN or infinity would spread through every spectrum of the
// period: in the copy that is decoded such samples become silence.
// Returns how many there were.
long silence_non_finite(float* x, int n) {
  long nbad = 0;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) {
      x[i] = 0.0f;
      ++nbad;
    }
  return nbad;
}

}  // namespace

void copy_request_audio(params_t& p, const std::int32_t* iaudio, const float* raudio) {
  auto& dd = jt65_mod6.dd;
  const int n = p.nmode == 8 ? 180000 : p.nmode == 4 ? 73728 : 624000;
  if (p.ldiskdata && p.nmode == 8) {
    const int nblocks = p.lswl ? 51 : p.lfileshort ? 48 : 49;
    const int ns = nblocks * kBlock;
    for (int i = 1; i <= ns; ++i) dd(i) = static_cast<float>(iaudio[i - 1]);
    for (int i = ns + 1; i <= 180000; ++i) dd(i) = 0.0f;
    p.nhalfsym = nblocks;
  } else {
    // The probe reads the real samples as they came: silence there, or a
    // sum that is not a number, hands the period to the integer copy.
    bool use_real = false;
    if (!p.ldiskdata) {
      float s;
      if (p.nmode == 8)
        s = probe_sum(raudio, {{1, 10}, {76001, 76010}, {151670, 151680}});
      else if (p.nmode == 4)
        s = probe_sum(raudio, {{1, 10}, {30001, 30010}, {60470, 60480}});
      else
        s = probe_sum(raudio, {{1, 10}, {300000, 300010}, {623991, 624000}});
      use_real = s > 0.001f;
    }
    if (use_real) {
      // Only the copy is made finite, never the block itself.
      std::memcpy(dd.data(), raudio, sizeof(float) * static_cast<std::size_t>(n));
      if (const long nbad = silence_non_finite(dd.data(), n); nbad > 0)
        std::cerr << " " << nbad << " audio sample(s) not a finite number; decoded as silence"
                  << std::endl;
    } else {
      for (int i = 1; i <= n; ++i) dd(i) = static_cast<float>(iaudio[i - 1]);
    }
  }
  if (p.nmode == 8) std::memcpy(ft8_mod1.dd8.data(), dd.data(), sizeof(float) * 180000);
  if (p.nmode == 4) std::memcpy(ft4_mod1.dd4.data(), dd.data(), sizeof(float) * 73728);
}

int jt9a() {
  const std::string key(trim(prog_args.shm_key));
  setkey_zelvodec(key, static_cast<int>(key.size()));
  attach_zelvodec();  // a failed attach shows up as a block of size 0

  const std::string temp(trim(prog_args.temp_dir));
  const std::string lock = temp + "/.lock";
  const std::string quit = temp + "/.quit";
  params_t params;

  for (;;) {
    while (file_exists(lock)) sleep_msec(10);
    if (file_exists(quit)) {
      detach_zelvodec();
      return 0;
    }
    const std::size_t size = size_zelvodec();
    if (size == 0) {
      std::printf(" jt9a: Shared memory mem_zelvodec does not exist.\n");
      std::printf(" Must start 'zelvodec -s <thekey>' from within Pelmix.\n");
      std::fflush(stdout);
      return 1;
    }
    if (size < shm::kBlockBytes) {
      std::cerr << " jt9a: Shared memory block of " << size << " bytes is smaller than the "
                << shm::kBlockBytes << " bytes of its layout; not read." << std::endl;
      return 1;
    }
    const auto* block = static_cast<const unsigned char*>(address_zelvodec());
    std::memcpy(&params, block + shm::kParamsOffset, sizeof params);
    std::fflush(stdout);

    check_request(params);
    jt65_mod6.nnmode = params.nmode;
    copy_request_audio(params, reinterpret_cast<const std::int32_t*>(block + shm::kIaudioOffset),
                       reinterpret_cast<const float*>(block + shm::kRaudioOffset));
    multimode_decoder(params);

    while (!file_exists(lock)) sleep_msec(100);
  }
}

}  // namespace zv
