// korvo-shell: runs Korvo commands from script files, standard input or an
// interactive terminal and prints the answers. It is a host like any other:
// it includes only the public header, loads the module by path and uses
// only the two exports. See shell/shell.h for the line format and output.
//
// Exit status: 0 on success; 1 when the module cannot be loaded or lacks an
// export, when a script cannot be read, or when the module ignored a
// command of a script or a dot-command failed; 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/interrupt.h"
#include "platform/line_editor.h"
#include "platform/module_loader.h"
#include "platform/terminal.h"
#include "shell/module_session.h"
#include "shell/options.h"
#include "shell/shell.h"

#ifndef KORVO_VERSION
#  define KORVO_VERSION "unknown"
#endif
// Where an installation keeps the module, seen from the shell's folder.
#ifndef KORVO_SHELL_LIBDIR_FROM_BINDIR
#  define KORVO_SHELL_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace {

// The module next to the executable, else the one in the library folder of
// the installation the executable belongs to.
std::string defaultModulePath() {
  const std::string nextToShell = korvo::platform::ModuleLoader::defaultModulePath();
  const std::string installed = korvo::platform::ModuleLoader::executableDirectory() +
                                KORVO_SHELL_LIBDIR_FROM_BINDIR + "/" +
                                korvo::platform::ModuleLoader::moduleFileName();
  std::error_code ignored;
  if (!std::filesystem::exists(nextToShell, ignored) &&
      std::filesystem::exists(installed, ignored)) {
    return installed;
  }
  return nextToShell;
}

// The history file in the user's home folder; empty when there is none.
// (Only the line-editing build keeps history, and that is not the Windows
// one.)
std::string historyFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.korvo_history";
}

korvo::shell::ShellSettings settingsFor(const korvo::shell::Options& options) {
  using korvo::platform::StandardStream;
  korvo::shell::ShellSettings settings;
  settings.raw = options.raw;
  settings.echo = options.echo;
  settings.interactive =
      options.files.empty() && korvo::platform::isTerminal(StandardStream::kInput);
  settings.progress = korvo::platform::isTerminal(StandardStream::kError);
  settings.bail = options.bail;
  settings.codec = korvo::shell::TextCodec(options.encoding);
  return settings;
}

// A session with a person at the terminal, until .quit or the end of input.
void runTerminal(korvo::shell::Shell& shell, const std::string& modulePath) {
  std::printf(
      "korvo-shell %s, module %s\n"
      "Type module commands such as new, NET(1,-,road,>,2), GETNET(1,,,,) or HELP;\n"
      ".help lists the commands; Ctrl-C stops a command, .quit or Ctrl-D leaves.\n",
      KORVO_VERSION, modulePath.c_str());
  korvo::platform::LineEditor editor(korvo::shell::Shell::prompt(),
                                     korvo::shell::Shell::completionWords(), historyFile());
  editor.completeFileNamesAfter(korvo::shell::Shell::fileCommands());
  shell.runInteractive(editor);
  if (!shell.quitting()) std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  korvo::platform::useByteStreams();

  korvo::shell::Options options;
  std::string error;
  if (!korvo::shell::parseOptions(std::vector<std::string>(argv + 1, argv + argc), &options,
                                  &error)) {
    std::fprintf(stderr, "korvo-shell: %s\n%s", error.c_str(), korvo::shell::usageText().c_str());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(korvo::shell::usageText().c_str(), stdout);
    return 0;
  }
  if (options.showVersion) {
    std::printf("korvo-shell %s (line editing: %s)\n", KORVO_VERSION,
                korvo::platform::LineEditor::editingSupport());
    return 0;
  }

  korvo::platform::ModuleLoader module;
  const std::string modulePath =
      options.modulePath.empty() ? defaultModulePath() : options.modulePath;
  if (!module.load(modulePath, &error)) {
    std::fprintf(stderr, "korvo-shell: %s\n", error.c_str());
    return 1;
  }
  if (options.encoding == korvo::shell::Encoding::kCp1251) korvo::platform::useUtf8Console();

  const korvo::shell::ShellSettings settings = settingsFor(options);
  korvo::shell::ModuleSession session(module);
  korvo::shell::Shell shell(session, settings);
  bool ok = true;
  if (settings.interactive) korvo::platform::catchInterrupts();
  if (!options.initFile.empty()) {
    ok = shell.runFile(options.initFile);
    if (shell.quitting() || shell.bailed()) return ok ? 0 : 1;
  }
  if (settings.interactive) {
    runTerminal(shell, modulePath);
    ok = true;  // a person saw every message as it came
  } else if (options.files.empty()) {
    ok = shell.runFile("-") && ok;
  } else {
    for (const std::string& file : options.files) {
      ok = shell.runFile(file) && ok;
      if (shell.quitting() || shell.bailed()) break;
    }
  }
  if (!shell.closeOutput()) return 1;  // the .output file, reported
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "korvo-shell: cannot write the output\n");
    return 1;
  }
  return ok ? 0 : 1;
}
