/*
 * Drives the loaded module by text: commands go out through one export, and counts, result lines
 * or a single reply come back through the other.
 */
#include "korvo_host.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace korvo::bench {

KorvoHost::KorvoHost(std::string path) : path_(std::move(path)) { reload(); }

void KorvoHost::reload() {
  loader_.unload();
  std::string error;
  if (!loader_.load(path_, &error)) throw std::runtime_error(error);
  // The addresses from an earlier load went away with the unload, so both are fetched again.
  send_ = loader_.sendString();
  recv_ = loader_.recvString();
}

void KorvoHost::loadGraph(const TextList& commands) const {
  send_("new");
  for (std::size_t i = 0; i < commands.size(); ++i) send_(commands[i]);
}

int KorvoHost::query(const char* command) {
  send_(command);
  // A reply of "3" announces three more lines; "0" leaves nothing further to read.
  const int count = std::atoi(recv_());
  // A host reads every line it is given.
  for (int i = 0; i < count; ++i) bytesRead_ += std::strlen(recv_());
  return count;
}

std::string KorvoHost::reply(const char* command) const {
  send_(command);
  return recv_();
}

}  // namespace korvo::bench
