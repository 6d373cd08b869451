// korvo-shell: runs Korvo commands from script files or standard input, one
// command per line, and prints the answers. It is a host like any other: it
// loads the module by path and uses only the two exports.
//
//   korvo-shell [--module PATH] [--raw] [FILE...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module_loader.h"

namespace {

enum class Answer { kNone, kReply, kLines };

// What a command answers, judged by its command word as the module does.
Answer answerOf(std::string_view command) {
  if (command.empty() || command == "HELP" || command.starts_with("HELP:") ||
      command == "getActivNumber" || command == "getNewUnitNumber" ||
      command.starts_with("GETWAY")) {
    return Answer::kReply;
  }
  if (command.starts_with("GETNET") || command.starts_with("GETMARKER")) return Answer::kLines;
  return Answer::kNone;
}

struct Options {
  std::string modulePath = korvo::ModuleLoader::defaultModulePath();
  bool raw = false;
  std::vector<std::string> files;
};

class Shell {
 public:
  Shell(const korvo::ModuleLoader& module, bool raw) : module_(module), raw_(raw) {}

  void run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) execute(line);
  }

  void execute(const std::string& command) {
    module_.sendString()(command.c_str());
    switch (answerOf(command)) {
      case Answer::kNone:
        return;
      case Answer::kReply:
        print(module_.recvString()());
        return;
      case Answer::kLines:
        printLines();
        return;
    }
  }

 private:
  // The count comes first, then the lines from the last found to the first.
  void printLines() {
    std::string count = module_.recvString()();
    long n = std::strtol(count.c_str(), nullptr, 10);
    std::vector<std::string> lines;
    for (long i = 0; i < n; ++i) lines.emplace_back(module_.recvString()());
    print(count);
    if (raw_) {
      for (const std::string& line : lines) print(line);
    } else {
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) print("  " + *it);
    }
  }

  static void print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }

  const korvo::ModuleLoader& module_;
  bool raw_;
};

int usage() {
  std::fprintf(stderr, "usage: korvo-shell [--module PATH] [--raw] [FILE...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--module" && i + 1 < argc) {
      options.modulePath = argv[++i];
    } else if (arg == "--raw") {
      options.raw = true;
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      options.files.emplace_back(arg);
    }
  }

  korvo::ModuleLoader module;
  std::string error;
  if (!module.load(options.modulePath, &error)) {
    std::fprintf(stderr, "korvo-shell: %s\n", error.c_str());
    return 1;
  }
  Shell shell(module, options.raw);
  if (options.files.empty()) {
    shell.run(std::cin);
  }
  for (const std::string& file : options.files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "korvo-shell: cannot read '%s'\n", file.c_str());
      return 1;
    }
    shell.run(in);
  }
  return 0;
}
