// Shared fixture of the validation tests: a small call-sign list filled
// straight into the FT8 shared state, a temporary data directory for the
// rejection log and a reader for its lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/ft8_mod1.h"
#include "state/prog_args.h"
#include "validate/validate.h"

namespace zv::test {

// Fills acall/pfxidx/pfxlen with the given calls (sorted here), the way
// the list loader indexes a sorted file.
inline void set_call_list(std::vector<std::string> calls) {
  std::sort(calls.begin(), calls.end());
  ft8_mod1_t& s = ft8_mod1;
  const int n = static_cast<int>(calls.size());
  s.acall = fvec<fstr<7>>(1, n + 1);
  s.ncalls = n;
  s.pfxidx.fill(0);
  s.pfxlen.fill(0);
  const auto code = [](char c) { return c >= '0' && c <= '9' ? c - 47 : c - 54; };
  for (int j = 1; j <= n; ++j) {
    const std::string& c = calls[static_cast<std::size_t>(j - 1)];
    s.acall(j) = c;
    const int i1 = code(c[0]), i2 = code(c[1]), i3 = code(c[2]);
    if (s.pfxidx(i1, i2, i3) == 0) s.pfxidx(i1, i2, i3) = j;
    ++s.pfxlen(i1, i2, i3);
  }
  s.acall(n + 1) = "";
}

// Points data_dir at a fresh directory and gives the period a date-time.
class log_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("zv_validate_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::getpid()));  // other checkouts run the same tests at once
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    prog_args.data_dir = dir_.string() + "   ";  // trailing blanks are not part of the path
    false_log_new_request();
    ft8_mod1.datetime = "261217_193015.123456";
    ft8_mod1.mycall = "K1ABC";
    ft8_mod1.hiscall = "";
    ft8_mod1.hisgrid4 = "";
    ft8_mod1.mmbasecall = "";
    ft8_mod1.nonstdc.fill(fstr<12>());
    set_call_list({"K1ABC", "W9XYZ", "DL1AB", "G4ABC", "PY2XX", "ZS6AA", "EA8ZZ"});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Lines of false.txt, in file order; empty when the file does not exist.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "false.txt");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void clear_log() const { std::filesystem::remove(dir_ / "false.txt"); }

  std::filesystem::path dir_;
};

// The 15-character stamp that begins every log line in these tests.
inline constexpr const char* kStamp = "261217_193015.1";

}  // namespace zv::test
