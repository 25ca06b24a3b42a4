// The 72-bit message of JT65 and JT9: a 22-character text <-> twelve
// 6-bit symbols holding the call fields nc1, nc2 (28 bits each) and the
// grid field ng (16 bits).
#include <algorithm>

#include "codec/packjt.h"
#include "support/numfmt.h"

namespace zv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

constexpr int kCq = NBASE + 1;
constexpr int kQrz = NBASE + 2;
constexpr int kCqNnn = NBASE + 3;

void write_symbols(int nc1a, int nc2a, int nga, int* dat) {
  const unsigned nc1 = static_cast<unsigned>(nc1a), nc2 = static_cast<unsigned>(nc2a);
  const unsigned ng = static_cast<unsigned>(nga);
  const unsigned s[12] = {
      nc1 >> 22, nc1 >> 16, nc1 >> 10, nc1 >> 4,
      4u * (nc1 & 15u) + ((nc2 >> 26) & 3u),
      nc2 >> 20, nc2 >> 14, nc2 >> 8, nc2 >> 2,
      16u * (nc2 & 3u) + ((ng >> 12) & 15u),
      ng >> 6, ng};
  for (int i = 0; i < 12; ++i) dat[i] = static_cast<int>(s[i] & 63u);
}

// Words of a normalised message.  Returns false when the message has no
// structured form (it is then sent as free text).
bool split_words(const fstr<22>& msg, fstr<12>& c1, fstr<12>& c2, fstr<4>& c3) {
  int ib1 = 0;  // the blank after the first word
  if (msg.sub(1, 3) == "CQ ") {
    const bool nnn = is_digit(msg(4)) && is_digit(msg(5)) && is_digit(msg(6));
    ib1 = nnn ? 7 : 3;
  } else {
    ib1 = msg.index(" ");
    if (ib1 == 0) return false;
  }
  c1 = msg.sub(1, ib1 - 1);
  if (ib1 >= 22) return false;
  const int ib2 = text_index(msg.from(ib1 + 1), " ");
  if (ib2 == 0) return false;
  const int e2 = ib1 + ib2;  // position of the blank after the second word
  c2 = msg.sub(ib1 + 1, e2 - 1);
  if (e2 >= 22) return false;
  // The third word keeps the closing blank of a short word; one that
  // reaches the last column ends there.
  const int ib3 = text_index(msg.from(e2 + 1), " ");
  c3 = msg.sub(e2 + 1, ib3 == 0 ? 22 : e2 + ib3);
  if (c3 == "OOO") c3.blank();
  return true;
}

// Appends characters at position j of msg, never beyond position 22.
struct line_writer {
  fstr<22>& msg;
  int j = 0;
  void put(char c) {
    if (j <= 21) ++j;
    msg(j) = c;
  }
  // A word up to and including its first blank, or the whole word and a
  // blank when it has none.
  void word(std::string_view w) {
    for (char c : w) {
      put(c);
      if (c == ' ') return;
    }
    put(' ');
  }
};

}  // namespace

bool packmsg(const fstr<22>& msg0, int* dat, int& itype) {
  itype = 1;
  fstr<22> msg = msg0;
  int iz = 0;
  fmtmsg(msg, iz);

  // Head forms that are packed as ordinary calls.
  if (msg.sub(1, 3) == "CQ " && is_digit(msg(4)) && msg(5) == ' ')
    msg = cat({"CQ 00", msg.from(4)});  // CQ n -> CQ 00n
  if (msg.sub(1, 6) == "CQ DX ") msg(3) = '9';
  if (msg.sub(1, 3) == "CQ " && is_upper(msg(4)) && is_upper(msg(5)) && msg(6) == ' ')
    msg = cat({"E9", msg.from(4), " "});  // CQ NA -> E9NA

  // A control character in an affix cannot be carried by any field.
  const auto refuse = [&itype, dat] {
    itype = 0;
    for (int i = 0; i < 12; ++i) dat[i] = 0;
    return false;
  };

  int nc1 = 0, nc2 = 0, ng = 0;
  bool free_text = false;
  fstr<12> c1, c2;
  fstr<4> c3;
  int k1 = 0, nv2a = 1, k2 = 0, nv2b = 1;
  bool text = false;

  if (!split_words(msg, c1, c2, c3)) {
    free_text = true;
  } else {
    if (!getpfx1(c1, k1, nv2a)) return refuse();
    if (nv2a >= 4) free_text = true;
    if (!free_text && !packcall(c1, nc1, text)) free_text = true;
    if (!free_text) {
      if (!getpfx1(c2, k2, nv2b)) return refuse();
      if (!packcall(c2, nc2, text)) free_text = true;
    }
    const bool type1 = nv2a == 2 || nv2a == 3 || nv2b == 2 || nv2b == 3;
    if (!free_text && type1) {
      if (k1 < 0 || k2 < 0 || (k1 != 0 && k2 != 0)) {
        free_text = true;
      } else {
        // The affix code takes the place of the grid: a compound call
        // with a table prefix or suffix carries no grid or report.
        if (k2 != 0) k2 += 450;
        const int k = std::max(k1, k2);
        if (k > 0) {
          fstr<6> g6;
          k2grid(k, g6);
          c3 = g6.sub(1, 4);
        }
      }
    }
    if (!free_text) {
      bool gtext = false;
      if (c3.is_blank())
        ng = NGBASE + 1;
      else
        packgrid(c3, ng, gtext);
      if (nv2b >= 4) {
        // CQ, QRZ or DE with any other prefix or suffix on the second
        // call: the first field carries the affix.
        nc1 = 0;
        if (!gtext) {
          static constexpr int pfx_base[3] = {262178563, 264002072, 265825581};
          static constexpr int sfx_base[3] = {267649090, 267698375, 267747660};
          const int* base = nv2b == 4 ? pfx_base : sfx_base;
          if (c1.sub(1, 3) == "CQ ")
            nc1 = base[0] + k2;
          else if (c1.sub(1, 4) == "QRZ ")
            nc1 = base[1] + k2;
          else if (c1.sub(1, 3) == "DE ")
            nc1 = base[2] + k2;
        }
        if (nc1 == 0) free_text = true;
      } else if (gtext) {
        free_text = true;
      }
    }
  }

  if (free_text) {
    itype = 6;
    int nc3 = 0;
    packtext(msg, nc1, nc2, nc3);
    ng = nc3 + 32768;
  } else {
    itype = std::max(nv2a, nv2b);
  }
  write_symbols(nc1, nc2, ng, dat);
  return true;
}

void unpackmsg(const int* dat, fstr<22>& msg) {
  const auto d = [dat](int i) { return static_cast<unsigned>(dat[i - 1]) & 63u; };
  const int nc1 = static_cast<int>((d(1) << 22) + (d(2) << 16) + (d(3) << 10) + (d(4) << 4) + (d(5) >> 2));
  const int nc2 = static_cast<int>(((d(5) & 3u) << 26) + (d(6) << 20) + (d(7) << 14) + (d(8) << 8) +
                                   (d(9) << 2) + (d(10) >> 4));
  const int ng = static_cast<int>(((d(10) & 15u) << 12) + (d(11) << 6) + d(12));

  msg.blank();
  if (ng >= 32768) {
    unpacktext(nc1, nc2, ng, msg);
  } else {
    fstr<12> c1, c2;
    fstr<4> psfx, psfx2;
    int iv2 = 0, iv2b = 0;
    bool cqnnn = false;
    unpackcall(nc1, c1, iv2, psfx);
    if (iv2 == 0) {
      if (nc1 == kCq) c1 = "CQ";
      if (nc1 == kQrz) c1 = "QRZ";
      const int nnn = nc1 - kCqNnn;
      if (nnn >= 0 && nnn <= 999) {
        c1 = cat({"CQ ", fmt_i(nnn, 3, 3)});
        cqnnn = true;
      }
    }
    unpackcall(nc2, c2, iv2b, psfx2);
    fstr<4> grid;
    unpackgrid(ng, grid);
    const fstr<6> gma(cat({grid.view(), "ma"}));  // read at subsquare "ma"
    int k = 0;

    if (iv2 >= 1) {
      const std::string_view p = psfx.trimmed(), c = c2.trimmed();
      switch (iv2) {
        case 1: msg = cat({"CQ ", p, "/", c, " ", grid.view()}); break;
        case 2: msg = cat({"QRZ ", p, "/", c, " ", grid.view()}); break;
        case 3: msg = cat({"DE ", p, "/", c, " ", grid.view()}); break;
        case 4: msg = cat({"CQ ", c, "/", p, " ", grid.view()}); break;
        case 5: msg = cat({"QRZ ", c, "/", p, " ", grid.view()}); break;
        case 6: msg = cat({"DE ", c, "/", p, " ", grid.view()}); break;
        default:
          grid2k(gma, k);
          if (k >= 451 && k <= 900) {
            getpfx2(k, c2);
            msg = cat({"DE ", c2.trimmed()});
          } else {
            msg = cat({"DE ", c, " ", grid.view()});
          }
      }
    } else {
      grid2k(gma, k);
      if (k >= 1 && k <= 450) getpfx2(k, c1);
      if (k >= 451 && k <= 900) getpfx2(k, c2);
      for (fstr<12>* w : {&c1, &c2}) {
        const auto z = w->view().find('\0');
        if (z != std::string_view::npos && z >= 2) *w = w->sub(1, static_cast<int>(z));
      }
      line_writer out{msg};
      if (cqnnn) {
        msg = c1;
        out.j = 7;
      } else {
        out.word(c1.view());
      }
      out.word(c2.view());
      if (k == 0) {
        for (int i = 1; i <= 4; ++i) out.put(grid(i));
        out.put(' ');
      }
    }
  }

  // Head forms that travelled as ordinary calls or as CQ 00n.
  if (msg.sub(1, 6) == "CQ9DX ") msg(3) = ' ';
  if (msg.sub(1, 2) == "E9" && is_upper(msg(3)) && is_upper(msg(4)) && msg(5) == ' ')
    msg = cat({"CQ ", msg.from(3)});
  if (msg.sub(1, 5) == "CQ 00" && is_digit(msg(6))) msg = cat({"CQ ", msg.from(6), "  "});

  // The added prefix exists only as zero bytes: show blanks, never a
  // control character.
  for (int i = 1; i <= 22; ++i)
    if (static_cast<unsigned char>(msg(i)) < 32u || msg(i) == 127) msg(i) = ' ';
}

}  // namespace zv
