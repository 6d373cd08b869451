// ModuleSession: the shell's side of the command channel. It sends one
// command at a time through the two exports and collects the texts that
// belong to it, judging by the command word (as the module's dispatcher
// does) whether it answers nothing, one reply, or a query's count and lines.
//
// Invariant between commands: no query text is pending, since every query's
// count and lines are read to the end (those of a query whose reading was
// stopped too, only not kept); so RecvString with nothing pending returns
// the module's current reply without changing anything.
#ifndef KORVO_TOOLS_SHELL_MODULE_SESSION_H_
#define KORVO_TOOLS_SHELL_MODULE_SESSION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module_loader.h"
#include "shell/command_words.h"

namespace korvo::shell {

struct Answer {
  AnswerKind kind = AnswerKind::kNone;
  // False when no text belongs to the command: a kind that never answers, a
  // query that the module could not take apart, or (when asked for) a reply
  // that the command left unchanged.
  bool answered = false;
  // The texts in the order RecvString returned them: the reply, or the count
  // and then the lines from the last element found to the first.
  std::vector<std::string> texts;
  // True when the stop check (setStopCheck) asked to stop while a query's
  // lines were read: `texts` holds only the count, `lines` how many there were.
  bool stopped = false;
  std::size_t lines = 0;
};

class ModuleSession {
 public:
  // `module` must stay loaded while the session is used.
  explicit ModuleSession(const platform::ModuleLoader& module);

  // Sends `command` and collects its answer. With `dropUnchanged`, a HELP:NAME
  // or GETWAY command that leaves the reply as it was counts as unanswered
  // (the shell first sets the reply to HELP's, which none of them answers).
  // Precondition: `command` holds no zero byte.
  Answer execute(const std::string& command, bool dropUnchanged);

  // `stop` is asked now and then while a query's lines are read; once it
  // answers true the rest are read but not kept. Null: never stop.
  void setStopCheck(bool (*stop)()) { stop_ = stop; }

  // True once "new" has been sent: from then on there is an active graph.
  bool hasActiveGraph() const { return hasActiveGraph_; }

  // The reply to a GETWAY command, or none when it left the reply unchanged
  // (no marker with the start or the goal value, or malformed).
  std::optional<std::string> wayReply(const std::string& command);

 private:
  void send(const std::string& command);
  std::string recv();
  // Makes the current reply a text that no query count and no GETWAY or
  // HELP:NAME answer can equal, and returns it.
  std::string setSentinelReply();
  Answer query(const std::string& command);

  const platform::ModuleLoader& module_;
  std::string reply_;  // the module's reply as last returned by RecvString
  bool hasActiveGraph_ = false;
  bool (*stop_)() = nullptr;
};

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_MODULE_SESSION_H_
