#include "shell/shell.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/process.h"
#include "shell/dot_writer.h"
#include "shell/dump_writer.h"
#include "shell/graph_snapshot.h"
#include "shell/progress.h"
#include "shell/script_format.h"
#include "shell/words.h"

namespace korvo::shell {

struct Shell::DotCommand {
  std::string_view name;
  std::string_view arguments;  // as the usage line shows them
  std::string_view summary;
  bool wholeText;  // takes the rest of the line as it stands, not as words
  std::size_t minWords;
  std::size_t maxWords;
  bool (Shell::*run)(const DotCall&);
};

struct Shell::DotCall {
  const DotCommand& command;
  std::vector<std::string> words;
  std::string_view text;  // the rest of the line after the name and a blank

  std::string usage() const {
    std::string line = "usage: " + std::string(command.name);
    if (!command.arguments.empty()) line += " " + std::string(command.arguments);
    return line;
  }
};

namespace {

constexpr std::size_t kMaxScriptDepth = 32;

// Reads the whole file at `path`; fails with `*error` set.
bool readWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  std::string content;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    *error = std::strerror(readError);
    return false;
  }
  *text = std::move(content);
  return true;
}

bool writeWholeFile(const std::string& path, std::string_view text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    *error = std::strerror(written ? errno : writeError);
    return false;
  }
  return true;
}

bool isCommandLine(std::string_view line) { return !line.empty() && line[0] != '#'; }

// Reads a GETWAY chain: unit numbers joined by ",".
bool parseChain(std::string_view text, std::vector<std::int32_t>* chain) {
  chain->clear();
  std::size_t at = 0;
  while (true) {
    std::int32_t unit = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), unit);
    if (error != std::errc() || end == text.data() + at) return false;
    chain->push_back(unit);
    at = static_cast<std::size_t>(end - text.data());
    if (at == text.size()) return true;
    if (text[at] != ',') return false;
    ++at;
  }
}

const char* dotProgram() {
  const char* program = std::getenv("KORVO_DOT");
  return program != nullptr && *program != '\0' ? program : "dot";
}

}  // namespace

const std::vector<Shell::DotCommand>& Shell::dotCommands() {
  static const std::vector<DotCommand> kCommands = {
      {".dot", "FILE [--way START GOAL]",
       "write the active graph as Graphviz DOT (--way: with GETWAY's way)",
       false, 1, 4, &Shell::dotDot},
      {".dump", "[FILE]",
       "write the active graph as a script that rebuilds it",
       false, 0, 1, &Shell::dotDump},
      {".exit", "", "leave the shell (the same as .quit)", false, 0, 0, &Shell::dotQuit},
      {".help", "[COMMAND]", "list the shell's commands, or show how to use one", false, 0, 1,
       &Shell::dotHelp},
      {".quit", "", "leave the shell", false, 0, 0, &Shell::dotQuit},
      {".read", "FILE", "run the commands in FILE", false, 1, 1, &Shell::dotRead},
      {".send", "[TEXT]",
       "send TEXT as it stands; %HH is the byte with hex value HH", true, 0, 0,
       &Shell::dotSend},
      {".svg", "FILE [--way START GOAL]",
       "render the active graph as SVG with Graphviz dot", false, 1, 4,
       &Shell::dotSvg},
  };
  return kCommands;
}

Shell::Shell(ModuleSession& session, ShellSettings settings)
    : session_(session), settings_(std::move(settings)) {}

std::vector<std::string> Shell::completionWords() {
  std::vector<std::string> words = {"new",     "getActivNumber", "getNewUnitNumber", "NET(",
                                    "MARKER(", "GETNET(",        "GETMARKER(",       "GETWAY(",
                                    "HELP",    "HELP:new"};
  for (const DotCommand& command : dotCommands()) words.emplace_back(command.name);
  return words;
}

bool Shell::runFile(const std::string& path) {
  if (path == "-") return runStream("<stdin>", stdin);
  std::string text;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    reportError("cannot read '" + path + "': " + error);
    return false;
  }
  return runScriptText(path, text);
}

bool Shell::runScriptText(const std::string& name, std::string_view text) {
  if (locations_.size() >= kMaxScriptDepth) {
    reportError("scripts nested more than " + std::to_string(kMaxScriptDepth) +
                " deep (does a script .read itself?)");
    return false;
  }
  std::size_t total = 0;
  std::size_t at = 0;
  std::string_view line;
  while (nextLine(text, &at, &line)) total += isCommandLine(line) ? 1 : 0;

  Progress progress(name, total, settings_.progress);
  locations_.push_back({name, 0});
  progress_.push_back(&progress);
  bool ok = true;
  std::size_t done = 0;
  at = 0;
  while (ok && !quitting_ && nextLine(text, &at, &line)) {
    ++locations_.back().line;
    if (!isCommandLine(line)) continue;
    ok = executeLine(line);
    progress.update(++done);
  }
  progress_.pop_back();
  locations_.pop_back();
  progress.finish(done);
  return ok;
}

bool Shell::runStream(const std::string& name, std::FILE* in) {
  locations_.push_back({name, 0});
  bool ok = true;
  std::string line;
  bool more = true;
  while (ok && !quitting_ && more) {
    line.clear();
    int c = 0;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF) {
      more = false;
      if (line.empty()) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++locations_.back().line;
    if (isCommandLine(line)) ok = executeLine(line);
  }
  if (ok && std::ferror(in) != 0) {
    reportError("cannot read " + name + ": " + std::strerror(errno));
    ok = false;
  }
  locations_.pop_back();
  return ok;
}

void Shell::runInteractive(platform::LineEditor& editor) {
  std::string line;
  while (!quitting_ && editor.readLine(&line)) {
    if (!line.empty()) editor.remember(line);
    if (isCommandLine(line)) executeLine(line);
    std::fflush(stdout);
  }
}

bool Shell::executeLine(std::string_view line) {
  if (settings_.echo) print(std::string(prompt()) + std::string(line));
  return line[0] == '.' ? executeDotCommand(line) : executeModuleCommand(line);
}

bool Shell::executeModuleCommand(std::string_view line) {
  std::string command;
  std::string error;
  if (!settings_.codec.toModule(line, &command, &error)) {
    reportError("the command was not sent: " + error);
    return false;
  }
  return sendToModule(command);
}

bool Shell::sendToModule(const std::string& command) {
  if (command.find('\0') != std::string::npos) {
    reportError("the command holds a zero byte, which the module cannot take; it was not sent");
    return false;
  }
  Answer answer = session_.execute(command, !settings_.raw);
  if (settings_.interactive) {
    if (answer.kind == AnswerKind::kUnrecognised) {
      note("the module has no such command and ignores it (.help lists the shell's commands, "
           "HELP asks the module)");
    } else if (answer.kind == AnswerKind::kLines && !answer.answered) {
      note("no answer: the module could not take the query apart");
    } else if (answer.kind == AnswerKind::kReply && !answer.answered) {
      note("no answer: the module left its reply as it was");
    }
  }
  printAnswer(answer);
  return true;
}

bool Shell::executeDotCommand(std::string_view line) {
  const std::size_t blank = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  for (const DotCommand& command : dotCommands()) {
    if (command.name != name) continue;
    DotCall call{command, {}, rest};
    if (!command.wholeText) {
      std::string error;
      if (!splitWords(rest, &call.words, &error)) {
        reportError(std::string(command.name) + ": " + error + "; " + call.usage());
        return false;
      }
      if (call.words.size() < command.minWords || call.words.size() > command.maxWords) {
        reportError(call.usage());
        return false;
      }
    }
    return (this->*command.run)(call);
  }
  reportError("unknown command '" + std::string(name) + "' (.help lists the shell's commands)");
  return false;
}

bool Shell::dotHelp(const DotCall& call) {
  if (call.words.empty()) {
    print("The shell's own commands; every other line goes to the module as it stands:");
    for (const DotCommand& command : dotCommands()) {
      std::string left = "  " + std::string(command.name);
      if (!command.arguments.empty()) left += " " + std::string(command.arguments);
      left.resize(std::max<std::size_t>(left.size() + 2, 32), ' ');
      print(left + std::string(command.summary));
    }
    print("Lines starting with # are comments. The module's own help: HELP, HELP:new.");
    return true;
  }
  std::string wanted = call.words[0];
  if (wanted[0] != '.') wanted.insert(0, ".");
  for (const DotCommand& command : dotCommands()) {
    if (command.name != wanted) continue;
    DotCall about{command, {}, {}};
    print(about.usage());
    print("  " + std::string(command.summary));
    return true;
  }
  reportError(".help: unknown command '" + wanted + "'");
  return false;
}

bool Shell::dotQuit(const DotCall&) {
  quitting_ = true;
  return true;
}

bool Shell::dotRead(const DotCall& call) { return runFile(call.words[0]); }

bool Shell::dotSend(const DotCall& call) {
  std::string converted;
  std::string command;
  std::string error;
  if (!settings_.codec.toModule(call.text, &converted, &error) ||
      !decodeSendText(converted, &command, &error)) {
    reportError(".send: " + error);
    return false;
  }
  return sendToModule(command);
}

bool Shell::dotDump(const DotCall& call) {
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(session_, &graph, &error)) {
    reportError(".dump: " + error);
    return false;
  }
  const std::string script = dumpScript(graph, settings_.codec);
  if (call.words.empty()) {
    for (Progress* bar : progress_) bar->hide();
    std::fwrite(script.data(), 1, script.size(), stdout);
    return true;
  }
  if (!writeWholeFile(call.words[0], script, &error)) {
    reportError(".dump: cannot write '" + call.words[0] + "': " + error);
    return false;
  }
  return true;
}

bool Shell::graphDot(const DotCall& call, std::string* file, std::string* dot) {
  const std::string name(call.command.name);
  std::vector<std::string> way;
  file->clear();
  for (std::size_t i = 0; i < call.words.size(); ++i) {
    if (call.words[i] == "--way" && way.empty() && i + 2 < call.words.size()) {
      way = {call.words[i + 1], call.words[i + 2]};
      i += 2;
    } else if (file->empty() && !call.words[i].empty() && call.words[i] != "--way") {
      *file = call.words[i];
    } else {
      reportError(call.usage());
      return false;
    }
  }
  if (file->empty()) {
    reportError(call.usage());
    return false;
  }
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(session_, &graph, &error)) {
    reportError(name + ": " + error);
    return false;
  }
  if (way.empty()) {
    *dot = dotText(graph, settings_.codec, nullptr);
    return true;
  }

  WayHighlight highlight;
  if (!settings_.codec.toModule(way[0], &highlight.start, &error) ||
      !settings_.codec.toModule(way[1], &highlight.goal, &error)) {
    reportError(name + ": " + error);
    return false;
  }
  for (const std::string* value : {&highlight.start, &highlight.goal}) {
    bool carried = false;
    for (const MarkerRecord& marker : graph.markers) carried = carried || marker.value == *value;
    if (!carried) {
      reportError(name + ": no marker has the value '" + settings_.codec.toShell(*value) + "'");
      return false;
    }
  }
  const std::string command =
      "GETWAY(" + quoteText(highlight.start) + "," + quoteText(highlight.goal) + ")";
  std::optional<std::string> reply = session_.wayReply(command);
  if (!reply) {
    reportError(name + ": the module gave no answer to " + settings_.codec.toShell(command));
    return false;
  }
  if (*reply == "NOWAY") {
    note(name + ": no way leads from '" + way[0] + "' to '" + way[1] +
         "'; the graph is drawn without one");
  } else if (!parseChain(*reply, &highlight.chain)) {
    reportError(name + ": cannot read the answer '" + settings_.codec.toShell(*reply) + "' to " +
                settings_.codec.toShell(command));
    return false;
  }
  *dot = dotText(graph, settings_.codec, &highlight);
  return true;
}

bool Shell::dotDot(const DotCall& call) {
  std::string file;
  std::string dot;
  if (!graphDot(call, &file, &dot)) return false;
  std::string error;
  if (!writeWholeFile(file, dot, &error)) {
    reportError(".dot: cannot write '" + file + "': " + error);
    return false;
  }
  return true;
}

bool Shell::dotSvg(const DotCall& call) {
  std::string file;
  std::string dot;
  if (!graphDot(call, &file, &dot)) return false;
  // The file name travels as one argument of its own, never through a
  // command interpreter.
  const std::vector<std::string> arguments = {dotProgram(), "-Tsvg", "-o" + file};
  int status = 0;
  std::string error;
  std::fflush(stdout);
  if (!platform::runProgram(arguments, dot, &status, &error)) {
    reportError(".svg: " + error + " (Graphviz's dot is needed: install graphviz)");
    return false;
  }
  if (status != 0) {
    reportError(".svg: " + arguments[0] + " failed with exit status " + std::to_string(status));
    return false;
  }
  return true;
}

void Shell::print(std::string_view text) {
  for (Progress* bar : progress_) bar->hide();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void Shell::printAnswer(const Answer& answer) {
  if (!answer.answered) return;
  const TextCodec& codec = settings_.codec;
  if (answer.kind != AnswerKind::kLines || settings_.raw) {
    for (const std::string& text : answer.texts) print(codec.toShell(text));
    return;
  }
  print(codec.toShell(answer.texts[0]));
  for (std::size_t i = answer.texts.size() - 1; i > 0; --i) print("  " + codec.toShell(answer.texts[i]));
}

void Shell::reportError(const std::string& message) {
  for (Progress* bar : progress_) bar->hide();
  std::fflush(stdout);
  std::string where;
  if (!locations_.empty()) {
    where = locations_.back().name + ":" + std::to_string(locations_.back().line) + ": ";
  }
  std::fprintf(stderr, "korvo-shell: %s%s\n", where.c_str(), message.c_str());
}

void Shell::note(const std::string& message) { reportError(message); }

}  // namespace korvo::shell
