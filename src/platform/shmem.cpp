/*
 * Wraps one process-wide QSharedMemory object in free functions. The key must be set first, since
 * it names the block that attach or create then opens; size and address describe that block until
 * detach. Failures come back as false, 0 or null.
 */
#include "platform/shmem.h"

#include <QSharedMemory>
#include <QString>

#include <cstring>
#include <string>

namespace zv {

namespace {
// Constructed on first use and destroyed at exit (which detaches).
QSharedMemory& mem_zelvodec() {
  static QSharedMemory mem;
  return mem;
}
}  // namespace

bool setkey_zelvodec(std::string_view key, int length) {
  // A negative length counts as 0; cast directly to size_t it would become huge and take the whole
  // key.
  std::string buf(key.substr(0, static_cast<std::size_t>(length < 0 ? 0 : length)));
  const auto zero = buf.find('\0');
  if (zero != std::string::npos) buf.resize(zero);
  mem_zelvodec().setKey(QString::fromLatin1(buf.data(), static_cast<int>(buf.size())));
  return true;
}

bool attach_zelvodec() { return mem_zelvodec().attach(QSharedMemory::ReadWrite); }

std::size_t size_zelvodec() {
  const int n = mem_zelvodec().size();
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void* address_zelvodec() { return mem_zelvodec().data(); }

bool detach_zelvodec() { return mem_zelvodec().detach(); }

bool create_zelvodec(std::size_t size) {
  return mem_zelvodec().create(static_cast<int>(size), QSharedMemory::ReadWrite);
}

bool lock_zelvodec() { return mem_zelvodec().lock(); }
bool unlock_zelvodec() { return mem_zelvodec().unlock(); }

}  // namespace zv
