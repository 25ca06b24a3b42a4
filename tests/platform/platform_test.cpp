// Platform layer: sleeps, file tests and the shared-memory block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "platform/shmem.h"

namespace zv {
namespace {

using clock_type = std::chrono::steady_clock;

// The cast truncates towards zero, so 30.9 ms reads as 30; a lower bound checked with it holds
// only if that many whole milliseconds have passed.
long long elapsed_ms(clock_type::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t0).count();
}

TEST(Platform, SleepsWholeMilliseconds) {
  auto t0 = clock_type::now();
  sleep_msec(30);
  EXPECT_GE(elapsed_ms(t0), 30);
  // The clock restarts here, or the 30 ms already slept would break the 20 ms bound below.
  t0 = clock_type::now();
  zv::usleep(999);  // below one millisecond: no sleep at all
  sleep_msec(0);
  sleep_msec(-5);
  EXPECT_LT(elapsed_ms(t0), 20);
}

TEST(Platform, FileExistsByNameOnly) {
  const auto dir = std::filesystem::temp_directory_path() / ("zv-plat-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string lock = (dir / ".lock").string();
  EXPECT_FALSE(file_exists(lock));
  std::ofstream(lock).close();  // empty: contents never matter
  EXPECT_TRUE(file_exists(lock));
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(file_exists(lock));
}

TEST(Platform, SecondsSinceMidnight) {
  const float s = sec_midn();
  EXPECT_GE(s, 0.0f);
  // The bound lies one second past 86400 because floats of this size are 1/128 s apart, so a time
  // just before midnight can round up to 86400.0 itself.
  EXPECT_LT(s, 86401.0f);
}

TEST(SharedMemory, CreateWriteDetachAndMissingKey) {
  const std::string key = "zv-plat-test-" + std::to_string(::getpid());
  // Only the first `length` characters, up to a zero byte, form the key.
  const std::string padded = key + std::string("\0junk", 5);
  // The length passed counts the zero byte and the four characters after it.
  EXPECT_TRUE(setkey_zelvodec(padded, static_cast<int>(padded.size())));
  ASSERT_TRUE(create_zelvodec(4096));
  EXPECT_GE(size_zelvodec(), 4096u);
  auto* p = static_cast<unsigned char*>(address_zelvodec());
  ASSERT_NE(p, nullptr);
  // Writing all 4096 bytes proves that the block is mapped over the whole requested size.
  std::memset(p, 0x5a, 4096);
  EXPECT_TRUE(lock_zelvodec());
  EXPECT_TRUE(unlock_zelvodec());
  EXPECT_TRUE(detach_zelvodec());
  EXPECT_EQ(size_zelvodec(), 0u);
  EXPECT_EQ(address_zelvodec(), nullptr);

  // No block was created under this second key, so attaching must fail and leave the size at 0.
  const std::string none = key + "-none";
  setkey_zelvodec(none, static_cast<int>(none.size()));
  EXPECT_FALSE(attach_zelvodec());
  EXPECT_EQ(size_zelvodec(), 0u);
}

}  // namespace
}  // namespace zv
