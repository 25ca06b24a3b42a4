// The engine's wait loop against a block made here: the lock-file
// hand-shake at start and end, and blocks that cannot be served.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/params.h"
#include "platform/shmem.h"
#include "run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class HostLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() / ("zv-loop-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
    key_ = "zv-loop-" + std::to_string(::getpid()) + "-" + name;
  }
  void TearDown() override {
    detach_zelvodec();
    fs::remove_all(dir_);
  }
  void make_block(std::size_t bytes) {
    setkey_zelvodec(key_, static_cast<int>(key_.size()));
    ASSERT_TRUE(create_zelvodec(bytes));
  }
  void touch(const char* name) { std::ofstream(dir_ / name).close(); }
  testing::process_result run_engine() {
    return testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvodec", "-s", key_, "-t",
                                 dir_.string(), "-a", dir_.string()},
                                60);
  }
  fs::path dir_;
  std::string key_;
};

TEST_F(HostLoop, QuitActsOnlyOnceLockIsGone) {
  make_block(shm::kBlockBytes);
  touch(".lock");
  touch(".quit");
  const auto t0 = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    fs::remove(dir_ / ".lock");
  });
  const auto r = run_engine();
  release.join();
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_EQ(r.out, "");  // nothing decoded
}

TEST_F(HostLoop, QuitWithoutLockEndsAtOnce) {
  make_block(shm::kBlockBytes);
  touch(".quit");
  const auto r = run_engine();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir_ / "jt9_wisdom.dat"));  // written back on the way out
}

TEST_F(HostLoop, BlockSmallerThanItsLayoutIsRefused) {
  // The block ends where the record would begin.  Its key has 80
  // characters and the engine is given more: it cuts them to 80, finds
  // the block, and so reports its size rather than its absence.
  ASSERT_LE(key_.size(), 80u);
  key_ += std::string(80 - key_.size(), 'k');
  make_block(shm::kParamsOffset);
  key_ += "-and-more-beyond-eighty";
  const auto r = run_engine();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("smaller than"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zv
