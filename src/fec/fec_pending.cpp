// Placeholder bodies until each routine is filled in.
#include "fec/fec.h"

namespace zv {

// The words passed in are not read; data0 needs room for 13 bytes.
void entail(const int*, std::uint8_t* data0) {
  for (int i = 0; i < 13; ++i) data0[i] = 0;
}
void encode232(const std::uint8_t*, int nsym, std::int8_t* symbol) {
  for (int i = 0; i < nsym; ++i) symbol[i] = 0;
}
// Direction is ignored, so two calls in a row give back the input.
void interleave9(const std::int8_t* ia, int, std::int8_t* ib) {
  for (int i = 0; i < 206; ++i) ib[i] = ia[i];
}
// The table is built on the first call and shared, so the reference stays valid between calls.
const fano_mettab& jt9_mettab() {
  static const fano_mettab t{};
  return t;
}
void fano232(const std::int8_t*, int, const fano_mettab&, int, int, std::uint8_t*, int& ncycles, int& metric,
             int& ierr) {
  // Counters are set even on failure, but dat is left untouched.
  ncycles = 0;
  metric = 0;
  ierr = -1;
}
void jt9fano(const std::int8_t*, int, fstr<22>& msg, bool&, int*) { msg = ""; }
std::unique_ptr<rs_codec> init_rs_int(int, int, int, int, int) { return nullptr; }
// Resetting an already null pointer does nothing, so a repeated call is harmless.
void free_rs_int(std::unique_ptr<rs_codec>& rs) { rs.reset(); }
void encode_rs_int(const rs_codec&, const int*, int*) {}
int decode_rs_int(const rs_codec&, int*, int*, int, int) { return -1; }
void rs_encode(const int*, int* sent) {
  for (int i = 0; i < 63; ++i) sent[i] = 0;
}
// decoded is not written, so check nerr before reading it.
void rs_decode(const int*, const int*, int, int*, int& nerr) { nerr = -1; }
void interleave63(int*, int) {}
void demod64a(int*, int*, int*, int*) {}
void ftrsd2(const int*, const int*, const int*, const int*, int, int, int*, int*) {}

}  // namespace zv
