// Terminal and standard-stream facts the shell needs, behind one small
// interface with a POSIX and a Windows branch.
#ifndef KORVO_TOOLS_PLATFORM_TERMINAL_H_
#define KORVO_TOOLS_PLATFORM_TERMINAL_H_

namespace korvo::platform {

enum class StandardStream { kInput, kOutput, kError };

// True when `stream` is connected to a terminal (a console on Windows).
bool isTerminal(StandardStream stream);

// Puts the standard streams into byte mode where the platform would otherwise
// translate line ends (Windows), so that module texts pass unchanged.
void useByteStreams();

// Makes a Windows console show UTF-8 output; nothing elsewhere.
void useUtf8Console();

}  // namespace korvo::platform

#endif  // KORVO_TOOLS_PLATFORM_TERMINAL_H_
