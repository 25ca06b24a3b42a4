// The packing both 72-bit synthesisers start from, with the reasons a
// message cannot be sent.
#include "codec/packjt.h"

namespace zv {

bool pack_sent_message(std::string_view message, int* dat, fstr<22>& msgsent, std::string& error) {
  if (message.empty() || message.size() > 22) {
    error = "message must have 1 to 22 characters: \"" + std::string(message) + "\"";
    return false;
  }
  int itype = 0;
  if (!packmsg(fstr<22>(message), dat, itype)) {
    error = "cannot pack message \"" + std::string(message) + "\"";
    return false;
  }
  unpackmsg(dat, msgsent);
  return true;
}

}  // namespace zv
