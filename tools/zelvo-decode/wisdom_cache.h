// The engine's FFT wisdom, kept between runs of the stand-in.
//
// The engine reads its wisdom file from the data directory at start and
// writes it back at exit.  A run in a fresh temporary data directory has
// none, so the engine plans every transform again: on a quiet period that
// costs more than the decoding.  When the data directory is the run's own,
// the stand-in copies the cached file in before the engine starts and the
// engine's file back after it has ended.
//
// Engines running at the same time never share a wisdom file (each writes
// its own at exit): every run works on a private copy, and the cached file
// is replaced by a rename, so a reader sees the old file or the new one,
// never half of one.  Trouble with the cache costs one line on standard
// error (the first trouble of a run: a cache that could not be read
// usually cannot be replaced either) and the run goes on without it.
#pragma once

#include <string>

namespace zv::fe {

// $XDG_CACHE_HOME/zelvodec when that variable holds an absolute path, else
// $HOME/.cache/zelvodec; empty when neither variable helps.
std::string default_wisdom_cache_dir();

class wisdom_cache {
 public:
  // An empty directory means no cache: seed and keep do nothing.
  explicit wisdom_cache(std::string cache_dir);

  // Copies the cached wisdom into data_dir, under the engine's file name.
  // A missing cache is the first run and says nothing; an unreadable or
  // unusable one says so and is not copied.
  void seed(const std::string& data_dir);

  // Replaces the cached wisdom with the engine's file in data_dir when
  // that differs from what was seeded.  Call only after the engine has
  // ended by itself: a killed engine may have left half a file.
  void keep(const std::string& data_dir);

 private:
  void warn(const std::string& msg);

  std::string dir_;
  bool warned_ = false;
  std::string seeded_;  // what seed copied in; the same text is not written back
};

}  // namespace zv::fe
