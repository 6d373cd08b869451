#include "shell/module_session.h"

#include <charconv>
#include <cstdint>

namespace korvo::shell {
namespace {

bool isDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Replies that some commands leave as they were.
bool mayLeaveReply(std::string_view command) {
  return (command.starts_with("HELP:") && command != "HELP:new") || command.starts_with("GETWAY");
}

}  // namespace

ModuleSession::ModuleSession(const platform::ModuleLoader& module) : module_(module) {
  reply_ = recv();
}

void ModuleSession::send(const std::string& command) { module_.sendString()(command.c_str()); }

std::string ModuleSession::recv() {
  reply_ = module_.recvString()();
  return reply_;
}

std::string ModuleSession::setSentinelReply() {
  send("HELP");
  return recv();
}

Answer ModuleSession::execute(const std::string& command, bool dropUnchanged) {
  Answer answer;
  answer.kind = answerKindOf(command);
  if (command == "new") hasActiveGraph_ = true;
  switch (answer.kind) {
    case AnswerKind::kNone:
    case AnswerKind::kUnrecognised:
      send(command);
      return answer;
    case AnswerKind::kReply: {
      if (dropUnchanged && mayLeaveReply(command)) {
        const std::string sentinel = setSentinelReply();
        send(command);
        std::string reply = recv();
        if (reply != sentinel) {
          answer.answered = true;
          answer.texts.push_back(std::move(reply));
        }
        return answer;
      }
      send(command);
      answer.answered = true;
      answer.texts.push_back(recv());
      return answer;
    }
    case AnswerKind::kLines:
      return query(command);
  }
  return answer;
}

// A count is decimal text. With the current reply not decimal, the first
// text after the query is decimal exactly when the module took the query
// apart: its count line, or "0" without an active graph.
Answer ModuleSession::query(const std::string& command) {
  Answer answer;
  answer.kind = AnswerKind::kLines;
  if (isDecimal(reply_)) setSentinelReply();
  send(command);
  std::string count = recv();
  std::uint64_t lines = 0;
  auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), lines);
  if (!isDecimal(count) || error != std::errc() || end != count.data() + count.size())
    return answer;
  answer.answered = true;
  answer.lines = static_cast<std::size_t>(lines);
  answer.texts.reserve(answer.lines + 1);
  answer.texts.push_back(std::move(count));
  // The stop check is asked once per block of lines, so that a large answer
  // can be given up soon without a cost per line.
  constexpr std::uint64_t kBlock = 4096;
  std::uint64_t read = 0;
  for (; read < lines; ++read) {
    if (read % kBlock == 0 && stop_ != nullptr && stop_()) {
      answer.stopped = true;
      break;
    }
    answer.texts.push_back(recv());
  }
  if (answer.stopped) {
    answer.texts.resize(1);
    answer.texts.shrink_to_fit();
    for (; read < lines; ++read) recv();  // none may stay pending
  }
  return answer;
}

std::optional<std::string> ModuleSession::wayReply(const std::string& command) {
  const std::string sentinel = setSentinelReply();
  send(command);
  std::string reply = recv();
  if (reply == sentinel) return std::nullopt;
  return reply;
}

}  // namespace korvo::shell
