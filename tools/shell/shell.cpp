/*
 * Carries out one line at a time for the script runner and prints what comes of it. executeLine()
 * looks at the first character: a dot leads to runDotCommand(), anything else through the codec to
 * sendToModule(), which checks the command, executes it in the session and passes the answer to
 * printAnswer(). The dot-commands are given the same sendToModule() through dotContext_. A false
 * result goes back to the runner, which counts the line as failed and stops there if `bail` is
 * set.
 */
#include "shell/shell.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/interrupt.h"
#include "shell/command_check.h"
#include "shell/command_words.h"
#include "shell/console.h"
#include "shell/dot_commands.h"
#include "shell/element_lines.h"
#include "shell/script_runner.h"

namespace korvo::shell {

// Members are built in the order the class declares them, and that order matters here: scripts_
// needs *console_ and settings_, and dotContext_ needs *scripts_ too. The lambdas hold `this`, so
// the object has to stay at its address.
Shell::Shell(ModuleSession& session, ShellSettings settings)
    : session_(session),
      settings_(std::move(settings)),
      console_(std::make_unique<Console>()),
      scripts_(std::make_unique<ScriptRunner>(
          *console_, settings_, [this](std::string_view line) { return executeLine(line); })),
      dotContext_(std::make_unique<DotContext>(DotContext{
          .session = session_,
          .settings = settings_,
          .console = *console_,
          .scripts = *scripts_,
          .sendToModule = [this](const std::string& command) { return sendToModule(command); },
      })) {
  // A long answer read from the module stops at Ctrl-C, like a printout.
  session_.setStopCheck(&platform::interruptPending);
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them and could not delete them.
Shell::~Shell() = default;

std::vector<std::string> Shell::completionWords() {
  std::vector<std::string> words;
  for (const CommandWord& entry : commandWords()) words.emplace_back(entry.completion);
  for (const DotCommand& command : dotCommands()) words.emplace_back(command.name);
  return words;
}

std::vector<std::string> Shell::fileCommands() {
  std::vector<std::string> names;
  for (const DotCommand& command : dotCommands()) {
    // The argument text of the table decides this, so rewording "FILE" there also changes which
    // commands complete file names.
    if (command.arguments.find("FILE") != std::string_view::npos) names.emplace_back(command.name);
  }
  return names;
}

bool Shell::runFile(const std::string& path) { return scripts_->runFile(path); }

void Shell::runInteractive(platform::LineEditor& editor) { scripts_->runInteractive(editor); }

bool Shell::quitting() const { return scripts_->quitting(); }

bool Shell::bailed() const { return scripts_->bailed(); }

bool Shell::closeOutput() { return console_->closeOutput(); }

bool Shell::executeLine(std::string_view line) {
  if (settings_.echo) console_->print(std::string(prompt()) + std::string(line));
  const auto started = std::chrono::steady_clock::now();
  // `line` must not be empty, since its first character is read; the runner passes on only lines
  // that isCommandLine() accepts.
  const bool ok = line[0] == '.' ? runDotCommand(*dotContext_, line) : executeModuleCommand(line);
  if (settings_.timer) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char text[64];
    std::snprintf(text, sizeof text, "time: %.6f s", took.count());
    console_->print(text);
  }
  // commandDone() stands first so that it runs after a failed command too.
  return console_->commandDone() && ok;
}

bool Shell::executeModuleCommand(std::string_view line) {
  std::string command;
  std::string error;
  // A line that the codec cannot convert is reported and not sent at all, unlike one that the
  // checker objects to.
  if (!settings_.codec.toModule(line, &command, &error)) {
    console_->reportError("the command was not sent: " + error);
    return false;
  }
  return sendToModule(command);
}

bool Shell::sendToModule(const std::string& command) {
  if (command.find('\0') != std::string::npos) {
    console_->reportError(
        "the command holds a zero byte, which the module cannot take; it was not sent");
    return false;
  }
  const CommandCheck check = checkCommand(command, session_.hasActiveGraph(), dotCommandNames());
  if (!check.message.empty()) console_->note(check.message);
  Answer answer = session_.execute(command, !settings_.raw);
  // The verdict only sets the result; the command has been executed by now. An ignored one skips
  // the block below and so gets no second note.
  bool ok = check.verdict != Verdict::kIgnored;
  if (ok && !settings_.raw && !answer.answered && answer.kind != AnswerKind::kNone) {
    // The checker saw nothing wrong, yet the module left the reply alone.
    if (command.starts_with("GETWAY")) {
      explainUnansweredWay(command);
    } else {
      console_->note("the module gave no answer and ignores this");
    }
    ok = false;
  }
  // Printing comes first, or `&&` would drop the answer of a command already counted as failed.
  return printAnswer(command, answer) && ok;
}

void Shell::explainUnansweredWay(const std::string& command) {
  std::string start;
  std::string goal;
  if (!wayValues(command, &start, &goal)) {
    console_->note("the module gave no answer and ignores this");
    return;
  }
  // Asks the module how many markers have the start value and then the goal value. The first count
  // of "0" explains the missing answer; if neither is "0", the general note below is given.
  for (const std::string* value : {&start, &goal}) {
    const Answer found = session_.execute("GETMARKER(,,,," + quoteText(*value) + ")", false);
    if (found.answered && found.texts[0] == "0") {
      // The value was taken from the command in the module's encoding, so it is converted back for
      // the terminal.
      console_->note(noMarkerHasValue(settings_.codec.toShell(*value)) +
                     "; GETWAY gives no answer");
      return;
    }
  }
  console_->note("the module gave no answer and ignores this");
}

bool Shell::printAnswer(const std::string& command, const Answer& answer) {
  // Having nothing to print is no failure.
  if (!answer.answered) return true;
  if (answer.stopped) {
    // Stopped while the module's lines were read: none of them shown.
    console_->reportInterruptedPrintout("", 0, answer.lines + 1);
    return false;
  }
  const TextCodec& codec = settings_.codec;
  const std::vector<std::string>& texts = answer.texts;
  if (answer.kind != AnswerKind::kLines || settings_.raw) {
    // The module's own help texts are Windows-1251: shown as such on a
    // UTF-8 terminal when no encoding was asked for.
    const bool help =
        command.starts_with("HELP:") && !settings_.raw && codec.encoding() == Encoding::kBytes;
    // Each text is judged by itself: one in plain ASCII is valid UTF-8 already and passes through
    // unchanged.
    return console_->printLines("", texts.size(), [&](std::size_t i) {
      console_->print(help && !isUtf8(texts[i]) ? TextCodec(Encoding::kCp1251).toShell(texts[i])
                                                : codec.toShell(texts[i]));
    });
  }
  // The count, then the lines in the order of adding (RecvString gave them
  // last first).
  return console_->printLines("", texts.size(), [&](std::size_t i) {
    // With the texts "3", "c", "b", "a", i = 1 takes texts[4 - 1], "a", and i = 3 takes texts[1],
    // "c".
    console_->print(i == 0 ? codec.toShell(texts[0])
                           : "  " + codec.toShell(texts[texts.size() - i]));
  });
}

}  // namespace korvo::shell
