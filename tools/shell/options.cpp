#include "shell/options.h"

#include <string_view>

namespace korvo::shell {

const char* usageText() {
  return "usage: korvo-shell [--module PATH] [--raw] [--echo] [--encoding bytes|cp1251] [FILE...]\n"
         "Runs Korvo commands, one per line, from each FILE in turn (\"-\" is standard input),\n"
         "else interactively on a terminal, else from standard input, and prints the answers.\n"
         "  --module PATH      load this build of the module (default: the one next to\n"
         "                     korvo-shell, or in the library folder of its installation)\n"
         "  --raw              print every text that RecvString returns, as returned, in\n"
         "                     the order returned\n"
         "  --echo             print each command after the prompt before its answer\n"
         "  --encoding NAME    bytes (default: texts pass unchanged) or cp1251 (the module's\n"
         "                     Windows-1251 texts shown as UTF-8, UTF-8 input sent as\n"
         "                     Windows-1251)\n"
         "  --help, --version  print this text or the version, and end\n"
         "In the shell, .help lists its own commands.\n";
}

bool parseOptions(const std::vector<std::string>& arguments, Options* options,
                  std::string* error) {
  bool onlyFiles = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (onlyFiles || argument == "-" || !argument.starts_with("-")) {
      options->files.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    const bool takesValue = name == "--module" || name == "--encoding";
    if (takesValue && !hasValue) {
      if (i + 1 == arguments.size()) {
        *error = "option " + name + " needs a value";
        return false;
      }
      value = arguments[++i];
      hasValue = true;
    } else if (!takesValue && hasValue) {
      *error = "option " + name + " takes no value";
      return false;
    }
    if (name == "--") {
      onlyFiles = true;
    } else if (name == "--module") {
      if (value.empty()) {
        *error = "option --module needs a path";
        return false;
      }
      options->modulePath = value;
    } else if (name == "--encoding") {
      std::optional<Encoding> encoding = parseEncoding(value);
      if (!encoding) {
        *error = "unknown encoding '" + value + "' (bytes or cp1251)";
        return false;
      }
      options->encoding = *encoding;
    } else if (name == "--raw") {
      options->raw = true;
    } else if (name == "--echo") {
      options->echo = true;
    } else if (name == "--help" || name == "-h") {
      options->showHelp = true;
    } else if (name == "--version") {
      options->showVersion = true;
    } else {
      *error = "unknown option '" + argument + "'";
      return false;
    }
  }
  return true;
}

}  // namespace korvo::shell
