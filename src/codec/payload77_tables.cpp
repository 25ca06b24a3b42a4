// Tables of the 77-bit payload: ARRL sections of the Field Day message
// (the packer's 85 names and the unpacker's 86) and the multipliers of
// the RTTY contest exchange.
#include <array>
#include <string>

#include "codec/packjt77_detail.h"

namespace zv::c77 {

constexpr std::string_view csec_pack[85] = {
    "AB",  "AK",  "AL",  "AR",  "AZ",  "BC",  "CO",  "CT",  "DE",  "EB",  "EMA", "ENY", "EPA",
    "EWA", "GA",  "GTA", "IA",  "ID",  "IL",  "IN",  "KS",  "KY",  "LA",  "LAX", "MAR", "MB",
    "MDC", "ME",  "MI",  "MN",  "MO",  "MS",  "MT",  "NC",  "ND",  "NE",  "NFL", "NH",  "NL",
    "NLI", "NM",  "NNJ", "NNY", "NT",  "NTX", "NV",  "OH",  "OK",  "ONE", "ONN", "ONS", "OR",
    "ORG", "PAC", "PR",  "QC",  "RI",  "SB",  "SC",  "SCV", "SD",  "SDG", "SF",  "SFL", "SJV",
    "SK",  "SNJ", "STX", "SV",  "TN",  "UT",  "VA",  "VI",  "VT",  "WCF", "WI",  "WMA", "WNY",
    "WPA", "WTX", "WV",  "WWA", "WY",  "DX",  "PE"};

namespace {
// The unpacker's names differ from the packer's in three entries and it
// knows one more section at the end.
constexpr std::array<std::string_view, 86> unpacker_sections() {
  std::array<std::string_view, 86> t{};
  for (int k = 0; k < 85; ++k) t[static_cast<std::size_t>(k)] = csec_pack[k];
  t[16 - 1] = "GH";
  t[25 - 1] = "NS";
  t[44 - 1] = "TER";
  t[86 - 1] = "NB";
  return t;
}
}  // namespace

constexpr std::array<std::string_view, 86> csec_unpack = unpacker_sections();

namespace {
constexpr std::string_view kMultNames[72] = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL",  "IN", "IA",
    "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV",  "NH", "NJ",
    "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX",  "UT", "VT",
    "VA", "WA", "WV", "WI", "WY", "NB", "NS", "QC", "ON", "MB", "SK", "AB", "BC",  "NWT", "NF",
    "LB", "NU", "YT", "PEI", "DC", "DR", "FR", "GD", "GR", "OV", "ZH", "ZL"};

// Entries 73..171 are "X01".."X99", derived rather than typed.
std::array<fstr<3>, kNmult> build_mult() {
  std::array<fstr<3>, kNmult> t;
  for (int k = 0; k < 72; ++k) t[static_cast<std::size_t>(k)] = kMultNames[k];
  for (int k = 1; k <= 99; ++k) {
    const char x[3] = {'X', char('0' + k / 10), char('0' + k % 10)};
    t[static_cast<std::size_t>(71 + k)] = std::string_view(x, 3);
  }
  return t;
}
}  // namespace

const fstr<3>& cmult(int k) {
  static const std::array<fstr<3>, kNmult> table = build_mult();
  return table[static_cast<std::size_t>(k - 1)];
}

}  // namespace zv::c77
