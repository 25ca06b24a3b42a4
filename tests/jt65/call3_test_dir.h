// A fresh data directory for the CALL3.TXT tests, set as prog_args'
// data directory for the life of the object.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "state/prog_args.h"

namespace zv::test {

class call3_dir {
 public:
  call3_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("zv_call3_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(::getpid()));  // other checkouts run the same tests at once
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    saved_ = prog_args.data_dir;
    prog_args.data_dir = path_.string();
  }
  ~call3_dir() {
    prog_args.data_dir = saved_;
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file() const { return path_ / "CALL3.TXT"; }
  void write(const std::string& content) const {
    std::ofstream(file(), std::ios::binary) << content;
  }

 private:
  std::filesystem::path path_;
  std::string saved_;
};

}  // namespace zv::test
