// The JT65 and JT9 decoders pack and unpack 72-bit messages on two
// threads at once in the combined mode: the results must not depend on
// what the other thread does (run under the thread-sanitizer build).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "codec/packjt.h"

namespace zv {
namespace {

TEST(PackmsgThreads, TwoThreadsPackAndUnpackConcurrently) {
  const std::vector<std::string> msgs = {
      "W9XYZ UF0XYZ EN37",  "CQ 5 UF0XYZ EN37",       "VK9X/W9XYZ UF0XYZ", "W9XYZ UF0XYZ/P",
      "CQ ABC/UF0XYZ EN37", "CQ UF0XYZ/QRP EN37",     "HELLO WORLD",       "W9XYZ UF0XYZ R-15",
      "CQ NA UF0XYZ EN37",  "W9XYZ UF0XYZ +05",       "DE UF0XYZ/QRP",     "CQ DX UF0XYZ EN37"};
  // What a single thread makes of them.
  std::vector<std::string> expected;
  for (const auto& s : msgs) {
    std::array<int, 12> dat{};
    int itype = 0;
    ASSERT_TRUE(packmsg(fstr<22>(s), dat.data(), itype));
    fstr<22> m;
    unpackmsg(dat.data(), m);
    expected.emplace_back(m.trimmed());
  }

  std::array<int, 2> mismatches{};
  auto work = [&](int who) {
    for (int rep = 0; rep < 2000; ++rep) {
      for (std::size_t i = 0; i < msgs.size(); ++i) {
        // The two threads walk the list in opposite directions.
        const std::size_t j = who == 0 ? i : msgs.size() - 1 - i;
        fstr<22> msg(msgs[j]);
        int iz = 0;
        fmtmsg(msg, iz);
        std::array<int, 12> dat{};
        int itype = 0;
        packmsg(msg, dat.data(), itype);
        std::array<int, 63> tones{};
        for (int k = 0; k < 12; ++k) tones[static_cast<std::size_t>(k)] = dat[static_cast<std::size_t>(k)];
        graycode(tones.data(), 63, 1, tones.data());
        graycode65(tones.data(), 63, -1);
        for (int k = 0; k < 12; ++k) dat[static_cast<std::size_t>(k)] = tones[static_cast<std::size_t>(k)];
        fstr<22> out;
        unpackmsg(dat.data(), out);
        if (out.trimmed() != expected[j]) ++mismatches[static_cast<std::size_t>(who)];
      }
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
}  // namespace zv
