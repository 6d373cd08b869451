// Running a helper program (Graphviz's dot) with an argument array, never
// through a command interpreter, so that no argument can smuggle in a
// command. POSIX: posix_spawnp; Windows: CreateProcess with each argument
// quoted by the rules that the C runtime uses to split a command line.
#ifndef KORVO_TOOLS_PLATFORM_PROCESS_H_
#define KORVO_TOOLS_PLATFORM_PROCESS_H_

#include <string>
#include <string_view>
#include <vector>

namespace korvo::platform {

// Runs `arguments[0]`, looked up on PATH, with `arguments` as its argument
// vector, writes `input` to its standard input and waits for it to end; its
// standard output and error are the shell's. Returns false with `*error` set
// when the program cannot be started; otherwise returns true and sets
// `*exitStatus` (non-zero also when it ended by a signal). Precondition:
// `arguments` is not empty. A Ctrl-C caught meanwhile (platform/interrupt.h)
// ends the program; the flag stays set for the caller.
[[nodiscard]] bool runProgram(const std::vector<std::string>& arguments, std::string_view input,
                              int* exitStatus, std::string* error);

// The Windows command line for `arguments`: each one quoted so that the C
// runtime's splitting gives it back unchanged. Exposed for the tests.
std::string windowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace korvo::platform

#endif  // KORVO_TOOLS_PLATFORM_PROCESS_H_
