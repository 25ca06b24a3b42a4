// The running average time offset [s] of FT8 and FT4 decodes, which the
// FT8 decoder centres its time search on.
//
// Every product and quotient is formed in 32-bit reals in the order
// written, so results match to the last bit.  Main thread only.
#pragma once

namespace zv {

// Middle value of three, except that when q equals r and p differs from
// them the result is p.
float med3(float p, float q, float r);

// New average after an FT4 request with n decodes whose offsets sum to s.
float avexdt_ft4(float a, int n, float s);

// State of the FT8 average that lives across requests.
struct avexdt_ft8_state {
  int nintcount = 0;    // smoothing countdown
  int ntoffsetold = 0;  // the record's ntoffset at the last update
};

// Applies the FT8 rule after the sections: x(1..n) are the offsets in
// order of report.  lforcedt/forcedt: the forced offset of the request;
// ntimedelta: abs(ntoffset - ntoffsetold) computed at request entry.
// Returns nft8decd (= n).
int update_avexdt_ft8(float& avexdt, avexdt_ft8_state& st, const float* x, int n, bool lforcedt,
                      float forcedt, long long ntimedelta, int ntoffset);

}  // namespace zv
