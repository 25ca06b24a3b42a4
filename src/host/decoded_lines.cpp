/*
 * Formats decodes and status as fixed-column text and writes them to standard output. A decoder
 * calls its callback with itself as the first argument; the callback builds the line, writes it
 * through put_line and raises the count of the matching counting object. The period time of FT8
 * and FT4 lines and the JT65 shift come from decoded_lines_state, which must be set before
 * decoding starts.
 */
#include "host/decoded_lines.h"

#include <cstdio>
#include <utility>

#include "support/fmath.h"
#include "support/numfmt.h"

namespace zv {

counting_ft8_decoder my_ft8;
counting_ft4_decoder my_ft4;
counting_jt65_decoder my_jt65;
counting_jt9_decoder my_jt9;
counting_jt9s_decoder my_jt9s;
counting_jt10_decoder my_jt10;
decoded_lines_state_t decoded_lines_state;
std::mutex decode_results;

void put_line(const std::string& line) {
  std::string out = line;
  out.push_back('\n');
  // One write per line so that lines of concurrent sections never mix.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

namespace {
// The columns after the period time, common to every mode: SNR (4), DT
// (5, one decimal), frequency (5), the marker between single blanks, the
// 26 message characters and the service flag.
std::string line_after_time(std::string time, int snr, float dt, int nfreq, char marker,
                            const fstr<26>& decoded, char flag) {
  // These fields take 4 + 5 + 5 columns, and the marker with its blanks, the message and the flag
  // take 3 + 26 + 1. That makes 44 after a time of 6 or 4 digits.
  std::string s = std::move(time) + fmt_i(snr, 4) + fmt_f(dt, 5, 1) + fmt_i(nfreq, 5);
  s += ' ';
  s += marker;
  s += ' ';
  s += decoded.view();
  s += flag;
  return s;
}
}  // namespace

std::string ft_line(int nutc, int snr, float dt, int nfreq, char marker,
                    const fstr<26>& decoded, char flag) {
  return line_after_time(fmt_i(nutc, 6, 6), snr, dt, nfreq, marker, decoded, flag);
}

std::string jt_line(int nutc, int snr, float dt, int nfreq, char marker,
                    const fstr<26>& decoded, char flag) {
  return line_after_time(fmt_i(nutc, 4, 4), snr, dt, nfreq, marker, decoded, flag);
}

std::string starting_line(float snoise, float ssnr) {
  return "<StartingDecoder><snoise>" + fmt_f(snoise, 5, 1) + "<ssnr>" + fmt_f(ssnr, 5, 1);
}

std::string finished_line(float avexdt, int ncandall) {
  return "<DecodeFinished><avexdt>" + fmt_f(avexdt, 6, 2) + "<ncand>" + fmt_i(ncandall, 5);
}

std::string out_of_band_line(int nutc) {
  // 6 + 27 + 16 + 1 columns make 50, the length of an FT8 line, with the "d" in the flag column.
  return fmt_i(nutc, 6, 6) + "  nfqso is out of bandwidth" + std::string(16, ' ') + "d";
}

void ft8_decoded(ft8_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                 char servis8) {
  // The cast gives null for a decoder that is not a counting object; its line is still written,
  // but nothing is counted.
  auto* counting = dynamic_cast<counting_ft8_decoder*>(&self);
  const std::string line =
      ft_line(decoded_lines_state.nutc, snr, dt, nint(freq), '~', decoded, servis8);
  if (counting == nullptr) {
    // Such a decoder has no guard of its own, so all of them share this one.
    static std::mutex plain_guard;
    std::lock_guard lock(plain_guard);
    put_line(line);
    return;
  }
  std::lock_guard lock(counting->guard);
  put_line(line);
  // Every decode reaches the operator; only the count and its offset
  // stop where the list of offsets ends.
  if (counting->ndecoded >= kMaxFt8Reports) return;
  // xdtt starts at index 1, so the count is raised first and then serves as the index; the test
  // above keeps it at 200 or less.
  counting->ndecoded += 1;
  counting->xdtt(counting->ndecoded) = dt;
}

void ft4_decoded(ft4_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                 const fstr<4>& servis4) {
  // Only the first of the four service characters fits the single flag column.
  put_line(ft_line(decoded_lines_state.nutc, snr, dt, nint(freq), ':', decoded, servis4(1)));
  if (auto* c = dynamic_cast<counting_ft4_decoder*>(&self)) c->ndecoded += 1;
}

void jt65_decoded(jt65_decoder& self, int nutc, int snr, float dt, int freq,
                  const fstr<26>& decoded, char servis) {
  // Takes the shift of the JT65 audio out of the offset again: with nshift = 26000 a dt of 2.50 s
  // becomes about 0.33 s.
  const float dtshown = dt - static_cast<float>(decoded_lines_state.nshift) / 12000.0f;
  const std::string line = jt_line(nutc, snr, dtshown, freq, '#', decoded, servis);
  {
    // The lock covers only the write. The two JT sections run different decoders, so they raise
    // the counts of different objects.
    std::lock_guard lock(decode_results);
    put_line(line);
  }
  if (auto* c = dynamic_cast<counting_jt65_decoder*>(&self)) c->ndecoded += 1;
}

void jt9_decoded(jt9_decoder& self, int nutc, int snr, float dt, float freq,
                 const fstr<26>& decoded, char servis9) {
  const std::string line = jt_line(nutc, snr, dt, nint(freq), '@', decoded, servis9);
  {
    std::lock_guard lock(decode_results);
    put_line(line);
  }
  if (auto* c = dynamic_cast<counting_jt9_decoder*>(&self)) c->ndecoded += 1;
}

void jt9s_decoded(jt9s_decoder& self, int nutc, int snr, float dt, float freq,
                  const fstr<26>& decoded, char servis9) {
  // No lock is taken here because the dispatcher runs this decoder alone, outside the section
  // pair.
  put_line(jt_line(nutc, snr, dt, nint(freq), '@', decoded, servis9));
  if (auto* c = dynamic_cast<counting_jt9s_decoder*>(&self)) c->ndecoded += 1;
}

void jt10_decoded(jt10_decoder& self, int nutc, int snr, float dt, float freq,
                  const fstr<26>& decoded, char servis9) {
  put_line(jt_line(nutc, snr, dt, nint(freq), '+', decoded, servis9));
  if (auto* c = dynamic_cast<counting_jt10_decoder*>(&self)) c->ndecoded += 1;
}

}  // namespace zv
