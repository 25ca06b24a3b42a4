#include "validate/false_log.h"

#include <cstdio>

#include "state/ft8_mod1.h"
#include "state/prog_args.h"
#include "platform/platform.h"
#include "support/fstr.h"

namespace zv {

std::string false_record_stamp() { return std::string(ft8_mod1.datetime.sub(1, 15)); }

void append_false_record(std::string_view record) {
#pragma omp critical(write_false_to_file)
  {
    const std::string path = std::string(trim(prog_args.data_dir)) + "/false.txt";
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) {
      sleep_msec(10);
      f = std::fopen(path.c_str(), "a");
    }
    if (f != nullptr) {
      std::fwrite(record.data(), 1, record.size(), f);
      std::fputc('\n', f);
      std::fflush(f);
      std::fclose(f);
    }
  }
}

}  // namespace zv
