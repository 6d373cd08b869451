// KorvoHost: the built module as a benchmark host drives it, through its two
// exports only, loaded by path.
//
// The module keeps one state per process, so a host holds one graph at a
// time: reload() gives the load state back (unloading frees every graph).
#ifndef KORVO_BENCH_KORVO_HOST_H_
#define KORVO_BENCH_KORVO_HOST_H_

#include <string>

#include "platform/module_loader.h"
#include "workload.h"

namespace korvo::bench {

class KorvoHost {
 public:
  // Loads the module at `path`. Throws std::runtime_error when it cannot.
  explicit KorvoHost(std::string path);

  // Unloads and loads the module again: no graph, nothing pending.
  void reload();

  void send(const char* command) const { send_(command); }
  const char* recv() const { return recv_(); }

  // "new", then every command of `commands`.
  void loadGraph(const TextList& commands) const;

  // Sends a GETNET or GETMARKER query and reads its whole answer: the count,
  // then that many result lines. Returns the count.
  int query(const char* command);

  // Sends a query and returns the reply it leaves (GETWAY's chain).
  std::string reply(const char* command) const;

 private:
  std::string path_;
  platform::ModuleLoader loader_;
  KorvoSendStringFn send_ = nullptr;
  KorvoRecvStringFn recv_ = nullptr;
  std::size_t bytesRead_ = 0;
};

}  // namespace korvo::bench

#endif  // KORVO_BENCH_KORVO_HOST_H_
