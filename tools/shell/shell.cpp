#include "shell/shell.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "platform/interrupt.h"
#include "platform/process.h"
#include "shell/command_check.h"
#include "shell/command_words.h"
#include "shell/csv_import.h"
#include "shell/dot_writer.h"
#include "shell/drawing.h"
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

  std::string usage() const {
    std::string line = "usage: ";
    line.append(name);
    if (!arguments.empty()) line.append(" ").append(arguments);
    return line;
  }
};

struct Shell::DotCall {
  const DotCommand& command;
  std::vector<std::string> words;
  std::string_view text;  // the rest of the line after the name and a blank

  std::string usage() const { return command.usage(); }
};

namespace {

constexpr std::size_t kMaxScriptDepth = 32;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// `text` without the UTF-8 byte order mark that some editors put first.
std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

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

// `text` as one word of a dot-command (words.h): quoted where it must be.
std::string asWord(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(text);
  }
  std::string word = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') word.push_back('\\');
    word.push_back(c);
  }
  return word + "\"";
}

// Commands known from other shells that have no namesake here, and what to
// use instead.
struct ShellHabit {
  std::string_view name;
  std::string_view advice;
};

constexpr ShellHabit kShellHabits[] = {
    {".tables", "one graph is active at a time: .stats counts what it holds, .dump shows it"},
    {".schema", "one graph is active at a time: .stats counts what it holds, .dump shows it"},
    {".databases", "one graph is active at a time: getActivNumber names it"},
    {".mode", "answers have one form; --raw shows the texts as the module returns them"},
    {".headers", "answers have one form; --raw shows the texts as the module returns them"},
};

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

// "on" or "off" for .bail and .timer.
std::optional<bool> readSwitch(const std::string& word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

}  // namespace

const std::vector<Shell::DotCommand>& Shell::dotCommands() {
  static const std::vector<DotCommand> kCommands = {
      {".bail", "on|off", "stop a script at its first failure, or go on (the default)", false, 1,
       1, &Shell::dotBail},
      {".dot", kDrawingArguments,
       "write the active graph, or the part asked for, as Graphviz DOT (--way: with GETWAY's "
       "way)",
       false, 1, 7, &Shell::dotDot},
      {".dump", "[FILE]", "write the active graph as a script that rebuilds it", false, 0, 1,
       &Shell::dotDump},
      {".echo", "on|off", "print each command before its answer (as --echo does), or not", false,
       1, 1, &Shell::dotEcho},
      {".exit", "", "leave the shell (the same as .quit)", false, 0, 0, &Shell::dotQuit},
      {".help", "[COMMAND]", "list the commands, or show how to use one (.help NET)", false, 0, 1,
       &Shell::dotHelp},
      {".import", "[--markers] FILE",
       "add a link for each CSV row (first unit, second unit, label, arrow), or a marker (unit, "
       "value, label)",
       false, 1, 2, &Shell::dotImport},
      {".once", "FILE", "send the answers of the next command to FILE", false, 1, 1,
       &Shell::dotOnce},
      {".open", "FILE", "a new graph from a file that .save wrote", false, 1, 1, &Shell::dotOpen},
      {".output", "[FILE]", "send the answers to FILE; without it (or stdout): to the terminal",
       false, 0, 1, &Shell::dotOutput},
      {".quit", "", "leave the shell", false, 0, 0, &Shell::dotQuit},
      {".read", "FILE", "run the commands in FILE", false, 1, 1, &Shell::dotRead},
      {".save", "FILE", "write the active graph to FILE (.open reads it back)", false, 1, 1,
       &Shell::dotSave},
      {".send", "[TEXT]", "send TEXT as it stands; %HH is the byte with hex value HH", true, 0, 0,
       &Shell::dotSend},
      {".stats", "", "the active graph's number, links, markers and units", false, 0, 0,
       &Shell::dotStats},
      {".svg", kDrawingArguments, "render what .dot writes as SVG with Graphviz", false, 1, 7,
       &Shell::dotSvg},
      {".timer", "on|off", "show how long each command takes", false, 1, 1, &Shell::dotTimer},
  };
  return kCommands;
}

const std::vector<std::string_view>& Shell::dotCommandNames() {
  static const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    for (const DotCommand& command : dotCommands()) names.push_back(command.name);
    return names;
  }();
  return kNames;
}

Shell::Shell(ModuleSession& session, ShellSettings settings)
    : session_(session), settings_(std::move(settings)) {
  // A long answer read from the module stops at Ctrl-C, like a printout.
  session_.setStopCheck(&platform::interruptPending);
}

Shell::~Shell() {
  if (out_ != stdout) static_cast<void>(closeOutput());
}

std::vector<std::string> Shell::completionWords() {
  std::vector<std::string> words;
  for (const CommandWord& entry : commandWords()) words.emplace_back(entry.completion);
  for (const DotCommand& command : dotCommands()) words.emplace_back(command.name);
  return words;
}

std::vector<std::string> Shell::fileCommands() {
  std::vector<std::string> names;
  for (const DotCommand& command : dotCommands()) {
    if (command.arguments.find("FILE") != std::string_view::npos) names.emplace_back(command.name);
  }
  return names;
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

bool Shell::goesOn(bool lineOk, std::size_t done, std::size_t total) {
  if (platform::takeInterrupt()) {
    interrupted_ = true;
    std::string counted = std::to_string(done) + " of " + std::to_string(total);
    if (total == 0) counted = std::to_string(done);
    reportError("interrupted: stopped after this line (" + counted +
                " commands run); the graphs stay as they are");
  }
  if (!lineOk && settings_.bail) {
    bailed_ = true;
    return false;
  }
  return !interrupted_ && !bailed_ && !quitting_;
}

bool Shell::runScriptText(const std::string& name, std::string_view text) {
  if (locations_.size() >= kMaxScriptDepth) {
    reportError("scripts nested more than " + std::to_string(kMaxScriptDepth) +
                " deep (does a script .read itself?)");
    return false;
  }
  text = withoutByteOrderMark(text);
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
  while (nextLine(text, &at, &line)) {
    ++locations_.back().line;
    if (!runScriptLine(line, total, &done, &ok, &progress)) break;
  }
  progress_.pop_back();
  locations_.pop_back();
  endOnceOutsideItsScript();
  progress.finish(done);
  return ok && !interrupted_;
}

bool Shell::runStream(const std::string& name, std::FILE* in) {
  locations_.push_back({name, 0});
  bool ok = true;
  std::string line;
  bool more = true;
  std::size_t done = 0;
  while (more) {
    line.clear();
    int c = 0;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF) {
      more = false;
      if (line.empty()) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text =
        ++locations_.back().line == 1 ? withoutByteOrderMark(line) : std::string_view(line);
    if (!runScriptLine(text, 0, &done, &ok, nullptr)) break;
  }
  if (std::ferror(in) != 0 && !interrupted_) {
    reportError("cannot read " + name + ": " + std::strerror(errno));
    ok = false;
  }
  locations_.pop_back();
  endOnceOutsideItsScript();
  return ok && !interrupted_;
}

bool Shell::runScriptLine(std::string_view line, std::size_t total, std::size_t* done, bool* ok,
                          Progress* progress) {
  if (!isCommandLine(line)) {
    if (settings_.echo) print(line);
    return true;
  }
  const bool lineOk = executeLine(line);
  *ok = *ok && lineOk;
  ++*done;
  if (progress != nullptr) progress->update(*done);
  return goesOn(lineOk, *done, total);
}

void Shell::runInteractive(platform::LineEditor& editor) {
  std::string line;
  while (!quitting_ && editor.readLine(&line)) {
    if (!line.empty()) editor.remember(line);
    interrupted_ = false;
    bailed_ = false;
    if (isCommandLine(line)) executeLine(line);
    platform::takeInterrupt();  // one that came during a lone command is spent
    std::fflush(out_);
    std::fflush(stdout);
  }
}

bool Shell::executeLine(std::string_view line) {
  if (settings_.echo) print(std::string(prompt()) + std::string(line));
  const auto started = std::chrono::steady_clock::now();
  const bool ok = line[0] == '.' ? executeDotCommand(line) : executeModuleCommand(line);
  if (timer_) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char text[64];
    std::snprintf(text, sizeof text, "time: %.6f s", took.count());
    print(text);
  }
  // .once holds for the next command of its own script, whatever that
  // command runs in turn.
  if (onceSetNow_) {
    onceSetNow_ = false;
  } else if (outputOnce_ && locations_.size() <= onceDepth_) {
    return closeOutput() && ok;
  }
  return ok;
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
  const CommandCheck check = checkCommand(command, session_.hasActiveGraph(), dotCommandNames());
  if (!check.message.empty()) note(check.message);
  Answer answer = session_.execute(command, !settings_.raw);
  bool ok = check.verdict != Verdict::kIgnored;
  if (ok && !settings_.raw && !answer.answered && answer.kind != AnswerKind::kNone) {
    // The checker saw nothing wrong, yet the module left the reply alone.
    if (command.starts_with("GETWAY")) {
      explainUnansweredWay(command);
    } else {
      note("the module gave no answer and ignores this");
    }
    ok = false;
  }
  return printAnswer(command, answer) && ok;
}

void Shell::explainUnansweredWay(const std::string& command) {
  std::string start;
  std::string goal;
  if (!wayValues(command, &start, &goal)) {
    note("the module gave no answer and ignores this");
    return;
  }
  for (const std::string* value : {&start, &goal}) {
    const Answer found = session_.execute("GETMARKER(,,,," + quoteText(*value) + ")", false);
    if (found.answered && found.texts[0] == "0") {
      note(noMarkerHasValue(settings_.codec.toShell(*value)) + "; GETWAY gives no answer");
      return;
    }
  }
  note("the module gave no answer and ignores this");
}

bool Shell::executeDotCommand(std::string_view line) {
  const std::size_t blank = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const DotCommand* chosen = nullptr;
  std::vector<const DotCommand*> starting;  // those whose names `name` begins
  for (const DotCommand& command : dotCommands()) {
    if (command.name == name) chosen = &command;
    if (name.size() > 1 && command.name.starts_with(name)) starting.push_back(&command);
  }
  // As short as is unambiguous: .q, .h, .ti on.
  if (chosen == nullptr && starting.size() == 1) chosen = starting[0];
  if (chosen == nullptr) {
    std::vector<std::string_view> names;
    for (const DotCommand* command : starting) names.push_back(command->name);
    reportError("unknown command '" + std::string(name) + "' (" +
                unknownCommandAdvice(name, names) + ".help lists the commands)");
    return false;
  }
  const DotCommand& command = *chosen;
  DotCall call{command, {}, rest};
  if (!command.wholeText) {
    std::string error;
    if (!splitWords(rest, &call.words, &error)) {
      reportError(std::string(command.name) + ": " + error + "; " + call.usage());
      return false;
    }
    if (!optionsKnown(call)) return false;
    if (call.words.size() < command.minWords || call.words.size() > command.maxWords) {
      reportError(call.usage());
      return false;
    }
  }
  return (this->*command.run)(call);
}

void Shell::printWrapped(std::string line, std::string_view text, std::size_t indent) {
  // Lines of help stay within this many columns.
  constexpr std::size_t kWidth = 100;
  std::size_t at = 0;
  bool lineHasWord = false;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
      print(line);
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line.push_back(' ');
    line.append(word);
    lineHasWord = true;
  }
  print(line);
}

std::string Shell::unknownCommandAdvice(std::string_view name,
                                        const std::vector<std::string_view>& starting) {
  if (!starting.empty()) {
    std::string names;
    for (std::size_t i = 0; i < starting.size(); ++i) {
      if (i != 0) names += i + 1 == starting.size() ? " or " : ", ";
      names += starting[i];
    }
    return names + "? ";
  }
  for (const ShellHabit& habit : kShellHabits) {
    if (habit.name == name) return std::string(habit.advice) + "; ";
  }
  // A slip of a key or two.
  constexpr std::size_t kNearEnough = 2;
  std::string_view nearest;
  std::size_t best = kNearEnough + 1;
  for (const std::string_view candidate : dotCommandNames()) {
    const std::size_t distance = editDistance(name, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest.empty() ? std::string() : "did you mean " + std::string(nearest) + "? ";
}

bool Shell::optionsKnown(const DotCall& call) {
  const std::string_view arguments = call.command.arguments;
  // The drawings read their options, and the values after them, themselves.
  if (arguments.find("FILE") == std::string_view::npos || arguments == kDrawingArguments) {
    return true;
  }
  for (const std::string& word : call.words) {
    if (!word.starts_with("--")) continue;
    const std::size_t at = arguments.find(word);
    const std::size_t after = at + word.size();
    if (at != std::string_view::npos &&
        (after == arguments.size() || arguments[after] == ' ' || arguments[after] == ']')) {
      continue;
    }
    reportError(std::string(call.command.name) + ": unknown option '" + word +
                "' (a file of that name: ./" + word + "); " + call.usage());
    return false;
  }
  return true;
}

bool Shell::dotHelp(const DotCall& call) {
  if (call.words.empty()) {
    print("The shell's own commands:");
    for (const DotCommand& command : dotCommands()) {
      std::string left = "  ";
      left.append(command.name);
      if (!command.arguments.empty()) left.append(" ").append(command.arguments);
      // A long usage gets its summary on a line of its own.
      constexpr std::size_t kColumn = 32;
      if (left.size() + 2 > kColumn) {
        print(left);
        left.clear();
      }
      left.resize(kColumn, ' ');
      printWrapped(left, command.summary, kColumn);
    }
    print("The module's commands, sent as typed (.help NAME shows one):");
    for (const CommandWord& entry : commandWords()) print("  " + std::string(entry.form));
    print("Lines starting with # are comments.");
    return true;
  }
  // Exact names first (.help help is the shell's .help, HELP the module's),
  // then any case (.help net).
  const std::string& wanted = call.words[0];
  const std::string dotted = wanted[0] == '.' ? wanted : "." + wanted;
  const CommandWord* word = wanted[0] == '.' ? nullptr : findCommandWord(wanted);
  const DotCommand* shellCommand = nullptr;
  for (const bool anyCase : {false, true}) {
    if (word != nullptr || shellCommand != nullptr) break;
    for (const DotCommand& command : dotCommands()) {
      if (anyCase ? sameLetters(command.name, dotted) : command.name == dotted) {
        shellCommand = &command;
      }
    }
    if (anyCase && shellCommand == nullptr && wanted[0] != '.') {
      word = findCommandWordAnyCase(wanted);
    }
  }
  if (word != nullptr) {
    print(word->form);
    printWrapped("  ", word->summary, 4);
    for (std::string_view field : word->fields) printWrapped("  ", field, 4);
    print("Example: " + std::string(word->example));
    if (!wanted.starts_with(word->word)) {
      print("The module takes it only as " + std::string(word->word) + ", not as " + wanted + ".");
    }
    return true;
  }
  if (shellCommand != nullptr) {
    print(shellCommand->usage());
    printWrapped("  ", shellCommand->summary, 4);
    return true;
  }
  reportError(".help: no command '" + wanted + "' (.help lists them)");
  return false;
}

bool Shell::setSwitch(const DotCall& call, bool* flag) {
  const std::optional<bool> on = readSwitch(call.words[0]);
  if (!on) {
    reportError(call.usage());
    return false;
  }
  *flag = *on;
  return true;
}

bool Shell::dotBail(const DotCall& call) { return setSwitch(call, &settings_.bail); }

bool Shell::dotTimer(const DotCall& call) { return setSwitch(call, &timer_); }

bool Shell::dotEcho(const DotCall& call) { return setSwitch(call, &settings_.echo); }

bool Shell::dotQuit(const DotCall&) {
  quitting_ = true;
  return true;
}

bool Shell::dotRead(const DotCall& call) { return runFile(call.words[0]); }

bool Shell::setOutput(const std::string& name, const std::string& file, bool once) {
  if (file.starts_with("|")) {
    reportError(name + ": answers go to files only, never to a program ('" + file + "')");
    return false;
  }
  // The file before closed first: it may be the one named now.
  const bool closed = closeOutput();
  if (file == "stdout") return closed;
  std::FILE* opened = std::fopen(file.c_str(), "wb");
  if (opened == nullptr) {
    reportError(name + ": cannot write '" + file + "': " + std::strerror(errno) +
                "; the answers go to standard output");
    return false;
  }
  out_ = opened;
  outputName_ = file;
  outputOnce_ = once;
  onceSetNow_ = once;
  onceDepth_ = locations_.size();
  return closed;
}

bool Shell::closeOutput() {
  outputOnce_ = false;
  if (out_ == stdout) return true;
  std::FILE* file = std::exchange(out_, stdout);
  const std::string name = std::exchange(outputName_, std::string());
  const bool failed = std::ferror(file) != 0;
  const int writeError = errno;
  if (std::fclose(file) != 0 || failed) {
    reportError("cannot write the answers to '" + name +
                "': " + std::strerror(failed ? writeError : errno));
    return false;
  }
  return true;
}

void Shell::endOnceOutsideItsScript() {
  if (outputOnce_ && locations_.size() < onceDepth_) static_cast<void>(closeOutput());
}

bool Shell::dotOutput(const DotCall& call) {
  if (call.words.empty()) return closeOutput();
  return setOutput(".output", call.words[0], false);
}

bool Shell::dotOnce(const DotCall& call) { return setOutput(".once", call.words[0], true); }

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

bool Shell::dotStats(const DotCall&) {
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(session_, &graph, &error)) {
    reportError(".stats: " + error);
    return false;
  }
  const std::size_t units = graph.units().size();
  print("graph " + graph.graphNumber + ": " + graph.sizeText() + ", " + std::to_string(units) +
        (units == 1 ? " unit" : " units"));
  return true;
}

bool Shell::writeDump(const std::string& name, const std::string& file) {
  GraphSnapshot graph;
  std::string error;
  if (!readActiveGraph(session_, &graph, &error)) {
    reportError(name + ": " + error);
    return false;
  }
  const std::string script = dumpScript(graph, settings_.codec);
  if (file.empty()) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    std::string_view line;
    while (nextLine(script, &at, &line)) lines.push_back(line);
    return printLines(name + ": ", lines.size(), [&](std::size_t i) { print(lines[i]); });
  }
  if (!writeWholeFile(file, script, &error)) {
    reportError(name + ": cannot write '" + file + "': " + error);
    return false;
  }
  return true;
}

bool Shell::dotDump(const DotCall& call) {
  return writeDump(".dump", call.words.empty() ? std::string() : call.words[0]);
}

bool Shell::dotSave(const DotCall& call) { return writeDump(".save", call.words[0]); }

bool Shell::dotOpen(const DotCall& call) {
  const std::string& path = call.words[0];
  std::string text;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    reportError(".open: cannot read '" + path + "': " + error);
    return false;
  }
  // A file that .save wrote makes its own graph; anything else gets one.
  std::size_t at = text.size() - withoutByteOrderMark(text).size();
  std::string_view line;
  std::size_t number = 0;
  while (nextLine(text, &at, &line) && (++number, !isCommandLine(line))) {
  }
  // A file whose first command is none (a CSV file, say) would only make an
  // empty graph and a message for each of its lines.
  if (isCommandLine(line) && line[0] != '.' && recognise(line) == nullptr) {
    std::string message = ".open: '" + path + "' is not a file that .save wrote (line " +
                          std::to_string(number) + " is no command)";
    if (line.find(',') != std::string_view::npos) {
      message += "; for CSV rows: new, then .import " + asWord(path);
    }
    reportError(message);
    return false;
  }
  if (line != "new" && !sendToModule("new")) return false;
  return runScriptText(path, text);
}

bool Shell::dotImport(const DotCall& call) {
  const bool markers = call.words.size() == 2;
  if (markers && call.words[0] != "--markers") {
    reportError(call.usage());
    return false;
  }
  if (call.words.back() == "--markers") {
    reportError(".import: no file named after --markers; " + call.usage());
    return false;
  }
  const std::string& path = call.words.back();
  std::string text;
  std::string converted;
  std::string error;
  if (!readWholeFile(path, &text, &error)) {
    reportError(".import: cannot read '" + path + "': " + error);
    return false;
  }
  if (!session_.hasActiveGraph()) {
    reportError(".import: " + std::string(kNoActiveGraph));
    return false;
  }
  if (!settings_.codec.toModule(text, &converted, &error)) {
    reportError(".import: '" + path + "': " + error);
    return false;
  }
  const std::vector<ImportedRow> rows =
      importRows(converted, markers ? ImportKind::kMarkers : ImportKind::kLinks);
  locations_.push_back({path, 0});
  std::size_t added = 0;
  std::size_t bad = 0;
  std::size_t taken = 0;
  for (const ImportedRow& row : rows) {
    if (platform::interruptPending()) break;
    ++taken;
    locations_.back().line = row.line;
    if (row.command.empty()) {
      reportError("bad row, left out: " + settings_.codec.toShell(row.error));
      ++bad;
    } else if (sendToModule(row.command)) {
      ++added;
    } else {
      ++bad;
    }
  }
  locations_.pop_back();
  if (taken < rows.size()) {
    note(".import: interrupted after " + std::to_string(taken) + " of " +
         std::to_string(rows.size()) + " rows of '" + path + "'; the rows before stay added");
    return false;
  }
  if (settings_.interactive || bad != 0) {
    const char* noun = markers ? (added == 1 ? " marker" : " markers") : (added == 1 ? " link" : " links");
    std::string summary = ".import: " + std::to_string(added) + noun + " added from '" + path + "'";
    if (bad != 0) summary += ", " + std::to_string(bad) + (bad == 1 ? " bad row" : " bad rows") + " left out";
    note(summary);
  }
  return bad == 0;
}

bool Shell::wayToDraw(const std::string& name, const DrawingRequest& request,
                      const GraphSnapshot& graph, WayHighlight* way) {
  std::string error;
  if (!settings_.codec.toModule(request.wayStart, &way->start, &error) ||
      !settings_.codec.toModule(request.wayGoal, &way->goal, &error)) {
    reportError(name + ": " + error);
    return false;
  }
  for (const std::string* value : {&way->start, &way->goal}) {
    bool carried = false;
    for (const MarkerRecord& marker : graph.markers) carried = carried || marker.value == *value;
    if (!carried) {
      reportError(name + ": " + noMarkerHasValue(settings_.codec.toShell(*value)));
      return false;
    }
  }
  const std::string command = "GETWAY(" + quoteText(way->start) + "," + quoteText(way->goal) + ")";
  std::optional<std::string> reply = session_.wayReply(command);
  if (!reply) {
    reportError(name + ": the module gave no answer to " + settings_.codec.toShell(command));
    return false;
  }
  if (*reply == "NOWAY") {
    note(name + ": no way leads from '" + request.wayStart + "' to '" + request.wayGoal +
         "'; the graph is drawn without one");
  } else if (!parseChain(*reply, &way->chain)) {
    reportError(name + ": cannot read the answer '" + settings_.codec.toShell(*reply) + "' to " +
                settings_.codec.toShell(command));
    return false;
  }
  return true;
}

namespace {

// Whether a drawing of this size stays within the limits, and what it has
// when it does not.
bool drawable(std::size_t units, std::size_t links) {
  return units <= kMaxDrawnUnits && links <= kMaxDrawnLinks;
}

std::string drawingSize(std::size_t units, std::size_t links) {
  if (units > kMaxDrawnUnits) return std::to_string(units) + " units";
  return std::to_string(links) + " links among " + std::to_string(units) + " units";
}

}  // namespace

bool Shell::partToDraw(const std::string& name, const DrawingRequest& request,
                       const GraphSnapshot& graph, const WayHighlight& way, GraphSnapshot* part) {
  const std::vector<std::int32_t> all = graph.units();
  std::set<std::int32_t> units;
  std::string what = "the graph";
  bool whole = false;
  if (request.hasAround) {
    if (!std::binary_search(all.begin(), all.end(), request.around)) {
      reportError(name + ": no link or marker names unit " + std::to_string(request.around));
      return false;
    }
    units = neighbourhood(graph, {request.around}, request.depth);
    what = "the neighbourhood of unit " + std::to_string(request.around);
  } else if (request.hasWay && !way.chain.empty() && !drawable(all.size(), graph.links.size())) {
    units = neighbourhood(graph, way.chain, request.depth);
    what = "the way and its neighbours";
  } else {
    whole = true;
  }
  GraphSnapshot chosen;
  if (!whole) chosen = partOf(graph, units);
  const std::size_t unitCount = whole ? all.size() : units.size();
  const std::size_t linkCount = whole ? graph.links.size() : chosen.links.size();
  if (!drawable(unitCount, linkCount)) {
    const bool tooManyUnits = unitCount > kMaxDrawnUnits;
    reportError(name + ": " + what + " has " + drawingSize(unitCount, linkCount) +
                ", more than the " +
                (tooManyUnits ? std::to_string(kMaxDrawnUnits)
                              : std::to_string(kMaxDrawnLinks) + " links") +
                " a drawing can show" + (tooManyUnits ? "" : " within a second") +
                "; draw a part: --around UNIT [--depth K]" +
                (request.hasAround ? " with a smaller depth" : " or --way START GOAL"));
    return false;
  }
  if (request.hasWay && !request.hasAround && !whole) {
    note(name + ": the graph has " + drawingSize(all.size(), graph.links.size()) +
         "; drawn: " + what + " (" + std::to_string(unitCount) + " units)");
  }
  *part = whole ? graph : std::move(chosen);
  return true;
}

bool Shell::graphDot(const DotCall& call, std::string* file, std::string* dot) {
  const std::string name(call.command.name);
  DrawingRequest request;
  std::string error;
  if (!parseDrawingWords(call.words, &request, &error)) {
    reportError(name + ": " + error + "; " + call.usage());
    return false;
  }
  GraphSnapshot graph;
  if (!readActiveGraph(session_, &graph, &error)) {
    reportError(name + ": " + error);
    return false;
  }
  WayHighlight way;
  if (request.hasWay && !wayToDraw(name, request, graph, &way)) return false;
  GraphSnapshot part;
  if (!partToDraw(name, request, graph, way, &part)) return false;
  *file = request.file;
  *dot = dotText(part, settings_.codec, request.hasWay ? &way : nullptr);
  if (platform::interruptPending()) {
    reportError(name + ": interrupted; nothing was drawn");
    return false;
  }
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
  if (platform::interruptPending()) {
    reportError(".svg: interrupted: the renderer was stopped; '" + file + "' may be incomplete");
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
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fputc('\n', out_);
}

bool Shell::printLines(const std::string& prefix, std::size_t total,
                       const std::function<void(std::size_t)>& printLine) {
  for (std::size_t i = 0; i < total; ++i) {
    if (platform::interruptPending()) {
      reportInterruptedPrintout(prefix, i, total);
      return false;
    }
    printLine(i);
  }
  return true;
}

void Shell::reportInterruptedPrintout(const std::string& prefix, std::size_t printed,
                                      std::size_t total) {
  reportError(prefix + "interrupted: " + std::to_string(printed) + " of " +
              std::to_string(total) + (total == 1 ? " line" : " lines") +
              " printed; the graph stays as it is");
}

bool Shell::printAnswer(const std::string& command, const Answer& answer) {
  if (!answer.answered) return true;
  if (answer.stopped) {
    // Stopped while the module's lines were read: none of them shown.
    reportInterruptedPrintout("", 0, answer.lines + 1);
    return false;
  }
  const TextCodec& codec = settings_.codec;
  const std::vector<std::string>& texts = answer.texts;
  if (answer.kind != AnswerKind::kLines || settings_.raw) {
    // The module's own help texts are Windows-1251: shown as such on a
    // UTF-8 terminal when no encoding was asked for.
    const bool help = command.starts_with("HELP:") && !settings_.raw &&
                      codec.encoding() == Encoding::kBytes;
    return printLines("", texts.size(), [&](std::size_t i) {
      print(help && !isUtf8(texts[i]) ? TextCodec(Encoding::kCp1251).toShell(texts[i])
                                      : codec.toShell(texts[i]));
    });
  }
  // The count, then the lines in the order of adding (RecvString gave them
  // last first).
  return printLines("", texts.size(), [&](std::size_t i) {
    print(i == 0 ? codec.toShell(texts[0]) : "  " + codec.toShell(texts[texts.size() - i]));
  });
}

void Shell::reportError(const std::string& message) {
  for (Progress* bar : progress_) bar->hide();
  std::fflush(out_);
  std::fflush(stdout);
  std::string where;
  if (!locations_.empty()) {
    where = locations_.back().name + ":" + std::to_string(locations_.back().line) + ": ";
  }
  std::fprintf(stderr, "korvo-shell: %s%s\n", where.c_str(), message.c_str());
}

void Shell::note(const std::string& message) { reportError(message); }

}  // namespace korvo::shell
