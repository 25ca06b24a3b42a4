// The 72-bit message: every message form through packmsg and unpackmsg.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <random>
#include <string>

#include "codec/packjt.h"

namespace zv {
namespace {

struct Packed {
  bool ok = false;
  int itype = -1;
  std::array<int, 12> dat{};
};

Packed pack(std::string_view text) {
  Packed p;
  p.dat.fill(-1);
  p.ok = packmsg(fstr<22>(text), p.dat.data(), p.itype);
  return p;
}

std::string unpack(const std::array<int, 12>& dat) {
  fstr<22> m = "XXXXXXXXXXXXXXXXXXXXXX";
  unpackmsg(dat.data(), m);
  return std::string(m.trimmed());
}

void expect_form(std::string_view sent, int itype, std::string_view shown) {
  SCOPED_TRACE(std::string(sent));
  const Packed p = pack(sent);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.itype, itype);
  for (int v : p.dat) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 63);
  }
  EXPECT_EQ(unpack(p.dat), shown);
}

TEST(Packmsg, MessageForms) {
  struct Case {
    const char* sent;
    int itype;
    const char* shown;  // nullptr: same as sent
  } cases[] = {
      {"W9XYZ UF0XYZ EN37", 1, nullptr},
      {"W9XYZ UF0XYZ -15", 1, nullptr},
      {"W9XYZ UF0XYZ R-15", 1, nullptr},
      {"W9XYZ UF0XYZ RO", 1, nullptr},
      {"W9XYZ UF0XYZ RRR", 1, nullptr},
      {"W9XYZ UF0XYZ 73", 1, nullptr},
      {"W9XYZ UF0XYZ RR73", 1, nullptr},  // a square like any other
      {"W9XYZ UF0XYZ +05", 1, nullptr},
      {"W9XYZ UF0XYZ R+05", 1, nullptr},
      {"W9XYZ UF0XYZ -35", 1, nullptr},
      {"W9XYZ UF0XYZ R-35", 1, nullptr},
      {"W9XYZ UF0XYZ 5", 1, "W9XYZ UF0XYZ +05"},
      {"W9XYZ UF0XYZ", 1, nullptr},
      {"CQ UF0XYZ EN37", 1, nullptr},
      {"QRZ UF0XYZ EN37", 1, nullptr},
      {"DE UF0XYZ EN37", 1, nullptr},
      {"CQ 005 UF0XYZ EN37", 1, "CQ 5 UF0XYZ EN37"},
      {"CQ 5 UF0XYZ EN37", 1, nullptr},
      {"CQ 050 UF0XYZ EN37", 1, nullptr},
      {"CQ 999 UF0XYZ EN37", 1, nullptr},
      {"CQ DX UF0XYZ EN37", 1, nullptr},
      {"CQ NA UF0XYZ EN37", 1, nullptr},
      {"VK9X/W9XYZ UF0XYZ EN37", 2, "VK9X/W9XYZ UF0XYZ"},  // 22 characters
      {"VK9X/W9XYZ K1ABC EN37", 2, "VK9X/W9XYZ K1ABC"},
      {"W9XYZ VK9X/UF0XYZ", 2, nullptr},
      {"W9XYZ UF0XYZ/P", 3, nullptr},
      {"W9XYZ/A UF0XYZ", 3, nullptr},
      {"W9XYZ UF0XYZ/0", 3, nullptr},
      {"CQ ABC/UF0XYZ EN37", 4, nullptr},
      {"QRZ A/UF0XYZ EN37", 4, nullptr},
      {"DE ABCD/UF0XYZ", 4, nullptr},
      {"CQ UF0XYZ/QRP EN37", 5, nullptr},
      {"QRZ UF0XYZ/X EN37", 5, nullptr},
      {"DE UF0XYZ/QRP", 5, nullptr},
      {"HELLO WORLD", 6, nullptr},
      {"cq uf0xyz en37", 1, "CQ UF0XYZ EN37"},  // normalised first
      {"W9XYZ   UF0XYZ  EN37", 1, "W9XYZ UF0XYZ EN37"},
  };
  for (const auto& c : cases) expect_form(c.sent, c.itype, c.shown ? c.shown : c.sent);
}

TEST(Packmsg, EdgeCases) {
  struct Case {
    const char* sent;
    int itype;
    const char* shown;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUV", 6, "ABCDEFGHIJKLM"},       // no blank: free text
      {"W9XYZ UF0XYZ EN37 OOO", 1, "W9XYZ UF0XYZ EN37"},    // a fourth word is not sent
      {"W9XYZ UF0XYZ OOO", 1, "W9XYZ UF0XYZ"},
      {"W9XYZ UF0XYZ EN37XX", 1, "W9XYZ UF0XYZ EN37"},
      {"AA1AAAZ UF0XYZ", 1, "AA1AAA UF0XYZ"},              // six characters of a call
      {"W9XYZ UF0XYZ/P -15", 3, "W9XYZ UF0XYZ/P"},         // the report gives way
      {"ABC/W9XYZ UF0XYZ", 6, "ABC/W9XYZ UF0"},            // type-2 affix on the first word
      {"VK9X/W9XYZ UF0XYZ/P", 6, "VK9X/W9XYZ UF"},         // type-1 affix on both
      {"ABCDE/W9XYZ UF0XYZ", 1, "W9XYZ UF0XYZ"},           // what remains of the word
      {"W9XYZ UF0XYZ AR95", 1, "W9XYZ UF0XYZ/P"},          // a square read as code 851
      {"W9XYZ UF0XYZ +50", 6, "W9XYZ UF0XYZ"},             // neither grid nor report
      {"CQ9DX HELLO/", 6, "CQ DX HELLO/"},                 // free text rewritten on the way out
      {"E9AB ?", 6, "CQ AB ?"},
      {"CQ 005 ?", 6, "CQ 5 ?"},
      // A third word that reaches the last column ends there.
      {"AAAAAA BBBBBB CCCCCCCC", 6, "AAAAAA BBBBBB"},  // not a grid: free text
      {"K1ABC W9XYZ EN37XXXXXX", 1, "K1ABC W9XYZ EN37"},
  };
  for (const auto& c : cases) expect_form(c.sent, c.itype, c.shown);
}

TEST(Unpackmsg, TwelveZeroSymbols) {
  std::array<int, 12> dat{};
  EXPECT_EQ(unpack(dat), "000AAA 000AAA RA90");
}

// The added prefix (codes 449 and 899) exists only as zero bytes; the
// decoded text shows blanks in their place.
TEST(Unpackmsg, AddedPrefixReadsAsBlanks) {
  struct Case {
    int k;
    const char* shown;
  } cases[] = {{449, "        /W9X UF0XYZ"}, {899, "W9XYZ         /UF0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    fstr<6> g;
    k2grid(c.k, g);
    const Packed p = pack(cat({"W9XYZ UF0XYZ ", g.sub(1, 4)}));
    ASSERT_TRUE(p.ok);
    fstr<22> m;
    unpackmsg(p.dat.data(), m);
    EXPECT_EQ(m.trimmed(), c.shown);
  }
}

// A control character in a compound call's affix (received or file data)
// makes the message unpackable; the process goes on.
TEST(Packmsg, ControlCharacterInAnAffixRefusesTheMessage) {
  for (const char* sent : {"CQ A\x01" "C/UF0XYZ EN37", "W9XYZ/\x01 UF0XYZ", "DE UF0XYZ/Q\x1fP"}) {
    SCOPED_TRACE(sent);
    const Packed p = pack(sent);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.itype, 0);
    for (int v : p.dat) EXPECT_EQ(v, 0);
  }
  // Elsewhere a control character just makes free text, shown as a blank.
  expect_form("W9\x01YZ UF0XYZ", 6, "W9 YZ UF0XYZ");
}

// Random messages of every structured form come back as sent.
TEST(Packmsg, RandomMessagesOfEveryFormRoundTrip) {
  const unsigned seed = 20261217;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  auto pick = [&](std::string_view set) { return set[rng() % set.size()]; };
  const std::string_view letters = "ABCDEFGHIJKLMNOPRSTUVWXYZ";  // no Q: "Q" + letter is the 3X form
  const std::string_view digits = "0123456789";
  const std::string_view alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  // Standard calls: [letter or digit] letter digit 1..3 letters, or
  // letter digit 1..3 letters; not the shortened "3D0" form.
  auto call = [&](int min_len) {
    for (;;) {
      std::string c;
      if (rng() % 2) c += pick(rng() % 3 ? letters : digits);
      c += pick(letters);
      c += pick(digits);
      const int n = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < n; ++i) c += pick(letters);
      if (c.rfind("3D0", 0) == 0 || c.rfind("E9", 0) == 0) continue;
      if (static_cast<int>(c.size()) >= min_len) return c;
    }
  };
  auto square = [&]() {
    for (;;) {
      std::string g{pick("ABCDEFGHIJKLMNOPQR"), pick("ABCDEFGHIJKLMNOPQR"), pick(digits), pick(digits)};
      if ((g[0] == 'K' || g[0] == 'L') && g[1] == 'A') continue;  // report squares
      if (g[1] == 'R' && g[3] >= '5') continue;                   // prefix-code squares
      return g;
    }
  };
  auto report = [&]() -> std::string {
    switch (rng() % 4) {
      case 0: return "RO";
      case 1: return "RRR";
      case 2: return "73";
      default: {
        const int n = static_cast<int>(rng() % 100) - 50;
        std::string r = n < 0 ? "-" : "+";
        r += static_cast<char>('0' + std::abs(n) / 10);
        r += static_cast<char>('0' + std::abs(n) % 10);
        return rng() % 2 ? "R" + r : r;
      }
    }
  };
  auto is_table_prefix = [](const std::string& p) {
    for (auto e : packjt::pfx)
      if (e == p) return true;
    return false;
  };

  for (int iter = 0; iter < 20000; ++iter) {
    std::string sent, shown;
    int itype = 1;
    const int form = iter % 9;
    switch (form) {
      case 0: sent = call(1) + " " + call(1) + " " + square(); break;
      case 1: sent = call(1) + " " + call(1) + " " + report(); break;
      case 2: sent = call(1) + " " + call(1); break;
      case 3: {
        const char* w[] = {"CQ", "QRZ", "DE", "CQ DX"};
        sent = std::string(w[rng() % 4]) + " " + call(1) + " " + square();
        break;
      }
      case 4: {
        const int n = static_cast<int>(rng() % 1000);
        const std::string nnn = n < 10 ? std::to_string(n) : (n < 100 ? "0" : "") + std::to_string(n);
        sent = "CQ " + nnn + " " + call(1) + " " + square();
        if (rng() % 2) sent = std::string("CQ ") + pick(letters) + pick(letters) + " " + call(1) + " " + square();
        break;
      }
      case 5: {  // table prefix on one of the calls; the grid gives way
        do {  // within 21 characters, so that the grid has its closing blank
          const std::string p(packjt::pfx_entry(1 + static_cast<int>(rng() % 339)));
          const std::string a = call(1), b = call(4);
          sent = rng() % 2 ? p + "/" + b + " " + a + " " + square() : a + " " + p + "/" + b + " " + square();
        } while (sent.size() > 21);
        shown = sent.substr(0, sent.rfind(' '));
        itype = 2;
        break;
      }
      case 6: {  // table suffix
        const std::string s(1, pick(packjt::sfx));
        sent = rng() % 2 ? call(1) + "/" + s + " " + call(1) : call(1) + " " + call(1) + "/" + s;
        itype = 3;
        break;
      }
      case 7: {  // any other prefix, after CQ, QRZ or DE
        std::string p;
        do {
          p.clear();
          const int n = 1 + static_cast<int>(rng() % 4);
          for (int i = 0; i < n; ++i) p += pick(alnum);
          // "CQ" and three digits would read as CQ nnn.
        } while (is_table_prefix(p) || (p.size() >= 3 && std::isdigit(p[0]) && std::isdigit(p[1]) && std::isdigit(p[2])));
        const char* w[] = {"CQ", "QRZ", "DE"};
        sent = std::string(w[rng() % 3]) + " " + p + "/" + call(4) + " " + square();
        itype = 4;
        break;
      }
      default: {  // any other suffix
        std::string s;
        do {
          s.clear();
          const int n = 1 + static_cast<int>(rng() % 3);
          for (int i = 0; i < n; ++i) s += pick(alnum);
        } while (s.size() == 1 && packjt::sfx.find(s[0]) != std::string_view::npos);
        const char* w[] = {"CQ", "QRZ", "DE"};
        sent = std::string(w[rng() % 3]) + " " + call(4) + "/" + s + " " + square();
        itype = 5;
        break;
      }
    }
    if (shown.empty()) shown = sent;
    SCOPED_TRACE(sent);
    const Packed p = pack(sent);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.itype, itype);
    ASSERT_EQ(unpack(p.dat), shown) << "iteration " << iter;
  }
}

// Whatever symbols arrive, the text is 22 characters of the alphabets,
// never a control character.
TEST(Unpackmsg, AnySymbolsGivePrintableText) {
  const unsigned seed = 4242;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int iter = 0; iter < 50000; ++iter) {
    std::array<int, 12> dat{};
    for (auto& d : dat) d = static_cast<int>(rng() % 64);
    if (iter % 4 == 0) dat[9] &= 0x37;  // often a structured message
    fstr<22> m;
    unpackmsg(dat.data(), m);
    for (int i = 1; i <= 22; ++i) ASSERT_GE(static_cast<unsigned char>(m(i)), 32u) << iter;
  }
}

}  // namespace
}  // namespace zv
