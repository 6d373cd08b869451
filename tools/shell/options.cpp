/*
 * Reads the command line and writes the usage text, both from one table of options, so an entry
 * added there is parsed and listed alike. parseOptions looks up each option, finds its value and
 * passes it to the entry's apply function, which stores it in Options; other arguments are
 * collected as files in the order given. The first mistake ends the parsing with a message, and
 * settings applied before it stay in Options.
 */
#include "shell/options.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace korvo::shell {
namespace {

struct ShellOption {
  std::string_view name;   // "--module"
  std::string_view alias;  // another spelling, or empty
  std::string_view value;  // the value's name in the usage, empty: none
  std::string_view help;   // lines joined by "\n"
  // Takes the value (empty when the option has none); false with `*error`.
  bool (*apply)(const std::string& value, Options* options, std::string* error);
};

// The table is built on the first call and lives until the program ends, so the pointers that
// findOption returns stay valid. The flag entries return the value of their own assignment, which
// is true and so also reports success.
const std::vector<ShellOption>& shellOptions() {
  static const std::vector<ShellOption> kOptions = {
      {"--module", "", "PATH",
       "load this build of the module (default: the one next to\n"
       "korvo-shell, or in the library folder of its installation)",
       [](const std::string& value, Options* options, std::string* error) {
         // A value can be present and still empty, as in --module= with nothing after the sign.
         if (value.empty()) {
           *error = "option --module needs a path";
           return false;
         }
         options->modulePath = value;
         return true;
       }},
      {"--raw", "", "",
       "print every text that RecvString returns, as returned, in\nthe order returned",
       [](const std::string&, Options* options, std::string*) { return options->raw = true; }},
      {"--echo", "", "",
       "print each command after the prompt before its answer,\nand comments as they stand",
       [](const std::string&, Options* options, std::string*) { return options->echo = true; }},
      {"--bail", "", "",
       "stop a script at the first command that the module ignores\nor that fails",
       [](const std::string&, Options* options, std::string*) { return options->bail = true; }},
      {"--encoding", "", "NAME",
       "bytes (default: texts pass unchanged) or cp1251 (the module's\n"
       "Windows-1251 texts shown as UTF-8, UTF-8 input sent as\nWindows-1251)",
       [](const std::string& value, Options* options, std::string* error) {
         std::optional<Encoding> encoding = parseEncoding(value);
         if (!encoding) {
           *error = "unknown encoding '" + value + "' (bytes or cp1251)";
           return false;
         }
         options->encoding = *encoding;
         return true;
       }},
      {"-init", "--init", "FILE", "run FILE first, then the prompt (or the FILEs)",
       [](const std::string& value, Options* options, std::string*) {
         options->initFile = value;
         return true;
       }},
      {"--help", "-h", "", "print this text and end",
       [](const std::string&, Options* options, std::string*) { return options->showHelp = true; }},
      {"--version", "", "", "print the version and end",
       [](const std::string&, Options* options, std::string*) {
         return options->showVersion = true;
       }},
  };
  return kOptions;
}

// Names must match in full: --enc does not find --encoding. An empty alias is skipped, since it
// means that there is no other spelling.
const ShellOption* findOption(std::string_view name) {
  for (const ShellOption& option : shellOptions()) {
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  }
  return nullptr;
}

std::string makeUsage() {
  std::string text = "usage: korvo-shell";
  for (const ShellOption& option : shellOptions()) {
    // These two are left out of the summary line only; the list below still shows them.
    if (option.name == "--help" || option.name == "--version") continue;
    text.append(" [").append(option.name);
    if (!option.value.empty()) text.append(" ").append(option.value);
    text.append("]");
  }
  text +=
      " [FILE...]\n"
      "Runs Korvo commands, one per line, from each FILE in turn (\"-\" is standard input),\n"
      "else interactively on a terminal, else from standard input, and prints the answers.\n";
  constexpr std::size_t kColumn = 23;
  for (const ShellOption& option : shellOptions()) {
    std::string left = "  ";
    left.append(option.name);
    if (!option.alias.empty()) left.append(", ").append(option.alias);
    if (!option.value.empty()) left.append(" ").append(option.value);
    // Pads the left part to column 23 but keeps at least two spaces before the help. The longest
    // entry, -init, --init FILE, takes 20 characters with its indent and still fits; from 22 on,
    // the first help line would shift to the right.
    left.resize(std::max(left.size() + 2, kColumn), ' ');
    std::string_view help = option.help;
    // The first help line stands beside the option and later ones behind blanks of the same width.
    // On the last line end is npos, so substr takes all that is left.
    while (true) {
      const std::size_t end = help.find('\n');
      text.append(left).append(help.substr(0, end)).append("\n");
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      left.assign(kColumn, ' ');
    }
  }
  text += "In the shell, .help lists its own commands and the module's.\n";
  return text;
}

}  // namespace

const std::string& usageText() {
  static const std::string kText = makeUsage();
  return kText;
}

bool parseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  bool onlyFiles = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone - is kept as a file name because it stands for standard input. After -- even --raw is
    // a file, and an empty argument counts as one too.
    if (onlyFiles || argument == "-" || !argument.starts_with("-")) {
      options->files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFiles = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    // Splits at the first equals sign, so a value may contain more of them: --module=a=b gives the
    // path a=b. Options with a single dash are not split, so -init=FILE is looked up whole and not
    // found.
    if (std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    const ShellOption* option = findOption(name);
    if (option == nullptr) {
      *error = "unknown option '" + argument + "'";
      return false;
    }
    const bool takesValue = !option->value.empty();
    if (takesValue && !hasValue) {
      if (i + 1 == arguments.size()) {
        *error = "option " + name + " needs a value";
        return false;
      }
      // The next argument becomes the value whatever it looks like: --module --raw sets the path
      // to --raw. Moving i on keeps the loop from reading it again as an option.
      value = arguments[++i];
    } else if (!takesValue && hasValue) {
      *error = "option " + name + " takes no value";
      return false;
    }
    // Options apply from left to right, so a repeated --encoding or --module replaces the earlier
    // value.
    if (!option->apply(value, options, error)) return false;
  }
  return true;
}

}  // namespace korvo::shell
