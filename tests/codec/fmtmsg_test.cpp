// Normalisation of message texts.
#include <gtest/gtest.h>

#include "codec/packjt.h"

namespace zv {
namespace {

TEST(Fmtmsg, Table) {
  struct Case {
    const char* in;
    const char* out;
    int iz;
  } cases[] = {
      {"cq  w9xyz   en37", "CQ W9XYZ EN37", 13},
      {"W9XYZ       UF0XYZ", "W9XYZ  UF0XYZ", 13},  // seven blanks keep two: five removed
      {" cq w9xyz", " CQ W9XYZ", 9},                 // a leading blank stays
      {"", "", 17},                                   // all blank: 22, then five pairs closed
      {"W9XYZ UF0XYZ EN37", "W9XYZ UF0XYZ EN37", 17},
      {"a1b2c3d4e5f6g7h8i9j0kz", "A1B2C3D4E5F6G7H8I9J0KZ", 22},
      {"W9XYZ UF0XYZ ab/?+-.#", "W9XYZ UF0XYZ AB/?+-.#", 21},  // other characters unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    fstr<22> m = c.in;
    int iz = -1;
    fmtmsg(m, iz);
    EXPECT_EQ(m.view(), fstr<22>(c.out).view());
    EXPECT_EQ(iz, c.iz);
  }
}

}  // namespace
}  // namespace zv
