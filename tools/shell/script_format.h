// The shell's script format: one command per line ("\n", or "\r\n"); a line
// that starts with "#" is a comment and an empty line is skipped; a line that
// starts with "." is a dot-command of the shell. Any other line is sent to
// the module exactly as it stands. A command text that a plain line cannot
// carry (empty, starting with "." or "#", or holding a line break) is written
// as ".send TEXT", where %HH stands for the byte with hex value HH.
#ifndef KORVO_TOOLS_SHELL_SCRIPT_FORMAT_H_
#define KORVO_TOOLS_SHELL_SCRIPT_FORMAT_H_

#include <string>
#include <string_view>

namespace korvo::shell {

// Takes the next line of `text` from `*at` (without its "\n" or "\r\n") and
// moves `*at` past it. Returns false when no line is left.
[[nodiscard]] bool nextLine(std::string_view text, std::size_t* at, std::string_view* line);

// Whether `line` is a command: neither empty nor a comment.
inline bool isCommandLine(std::string_view line) { return !line.empty() && line[0] != '#'; }

// `text` without the UTF-8 byte order mark that some editors put first.
std::string_view withoutByteOrderMark(std::string_view text);

// The script line that sends `command`: the command itself, or its .send form.
std::string scriptLineFor(std::string_view command);

// Decodes the %HH escapes of a .send text. Fails with `*error` set on a "%"
// that two hex digits do not follow.
[[nodiscard]] bool decodeSendText(std::string_view text, std::string* command, std::string* error);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_SCRIPT_FORMAT_H_
