// Placeholder bodies until each routine is filled in.
#include "fec/fec.h"

namespace zv {

const ldpc174_checks& ldpc174_check_tables() {
  static const ldpc174_checks t{};
  return t;
}
const char* const* ldpc174_generator_text() {
  static const char* const rows[83] = {};
  return rows;
}
void ldpc174_fill_gen_dec(farray2<std::int8_t, 1, 83, 1, 91>& gen_dec) { gen_dec.fill(0); }
void ldpc174_fill_gen(farray2<std::int8_t, 1, 91, 1, 174>& gen) { gen.fill(0); }
void get_crc14(const std::int8_t*, int, int& ncrc) { ncrc = 0; }
void chkcrc14a(const std::int8_t*, int& nbadcrc) { nbadcrc = 1; }
std::int16_t crc14(const std::uint8_t*, int) { return 0; }
bool crc14_check(const std::uint8_t*, int) { return false; }
void encode174_91(const std::int8_t*, std::int8_t* codeword) {
  for (int i = 0; i < 174; ++i) codeword[i] = 0;
}
void encode174_91_dec(const std::int8_t* m, std::int8_t* codeword) { encode174_91(m, codeword); }
void encode174_91_nocrc(const std::int8_t* m, std::int8_t* codeword) { encode174_91(m, codeword); }
void platanh(float x, float& y) { y = x; }
void bpdecode174_91(const float*, const std::int8_t*, int, std::int8_t*, std::int8_t*, int& nharderror,
                    int& iter) {
  nharderror = -1;
  iter = 0;
}
void decode174_91(const float*, int, int& maxosd, int, const std::int8_t*, std::int8_t*, std::int8_t*,
                  int& ntype, int& nharderror, float&) {
  if (maxosd > 3) maxosd = 3;
  ntype = 0;
  nharderror = -1;
}
void osd174_91(const float*, const std::int8_t*, int& ndeep, std::int8_t*, std::int8_t*, int& nhardmin,
               float& dmin) {
  if (ndeep > 5) ndeep = 5;
  nhardmin = -1;
  dmin = 0.0f;
}
void osd4_174_91(const float* llr, const std::int8_t* apmask, int& ndeep, std::int8_t* m, std::int8_t* cw,
                 int& nhardmin, float& dmin) {
  osd174_91(llr, apmask, ndeep, m, cw, nhardmin, dmin);
}
void entail(const int*, std::uint8_t* data0) {
  for (int i = 0; i < 13; ++i) data0[i] = 0;
}
void encode232(const std::uint8_t*, int nsym, std::int8_t* symbol) {
  for (int i = 0; i < nsym; ++i) symbol[i] = 0;
}
void interleave9(const std::int8_t* ia, int, std::int8_t* ib) {
  for (int i = 0; i < 206; ++i) ib[i] = ia[i];
}
const fano_mettab& jt9_mettab() {
  static const fano_mettab t{};
  return t;
}
void fano232(const std::int8_t*, int, const fano_mettab&, int, int, std::uint8_t*, int& ncycles, int& metric,
             int& ierr) {
  ncycles = 0;
  metric = 0;
  ierr = -1;
}
void jt9fano(const std::int8_t*, int, fstr<22>& msg, bool&, int*) { msg = ""; }
std::unique_ptr<rs_codec> init_rs_int(int, int, int, int, int) { return nullptr; }
void free_rs_int(std::unique_ptr<rs_codec>& rs) { rs.reset(); }
void encode_rs_int(const rs_codec&, const int*, int*) {}
int decode_rs_int(const rs_codec&, int*, int*, int, int) { return -1; }
void rs_encode(const int*, int* sent) {
  for (int i = 0; i < 63; ++i) sent[i] = 0;
}
void rs_decode(const int*, const int*, int, int*, int& nerr) { nerr = -1; }
void interleave63(int*, int) {}
void demod64a(int*, int*, int*, int*) {}
void ftrsd2(const int*, const int*, const int*, const int*, int, int, int*, int*) {}

}  // namespace zv
