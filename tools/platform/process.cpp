/*
 * Runs a helper program with `input` on its standard input and reports how it ended, with one
 * version of runProgram() for Windows and one for POSIX. Both make a pipe, start the program on
 * its read end, close their own copy of that end, write the input, close the write end and then
 * wait. The closing is part of the protocol: the helper sees the end of its input only when no
 * write end is left open. Ctrl-C is looked at with interruptPending(), which leaves the flag set.
 */
#include "platform/process.h"

#include "platform/interrupt.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <signal.h>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <cerrno>
#  include <cstring>

extern char** environ;
#endif

namespace korvo::platform {

std::string windowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line.push_back(' ');
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += argument;
      continue;
    }
    line.push_back('"');
    std::size_t backslashes = 0;
    // Backslashes are held back until the next character shows what they mean. For a\"b the one
    // backslash before the quote becomes three: two stand for itself and the third escapes the
    // quote. In a\b it stays single.
    for (char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes count only in front of a double quote: double them there.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line.push_back(c);
    }
    line.append(backslashes * 2, '\\');
    line.push_back('"');
  }
  return line;
}

#if defined(_WIN32)

namespace {

std::string lastErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool runProgram(const std::vector<std::string>& arguments, std::string_view input, int* exitStatus,
                std::string* error) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    *error = lastErrorText("cannot make a pipe");
    return false;
  }
  // The pipe was made with both ends inheritable. If the helper inherited this one, it would hold
  // its own input open and never see the end.
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::string commandLine = windowsCommandLine(arguments);
  BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  // With the shell's copy closed, WriteFile() fails once the helper has closed its input, instead
  // of filling a pipe that nobody reads.
  CloseHandle(readEnd);
  if (!started) {
    *error = lastErrorText(("cannot run '" + arguments[0] + "'").c_str());
    CloseHandle(writeEnd);
    return false;
  }
  CloseHandle(process.hThread);
  const char* data = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    DWORD chunk = left > 65536 ? 65536 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(writeEnd, data, chunk, &written, nullptr)) break;  // it stopped reading
    data += written;
    left -= written;
  }
  CloseHandle(writeEnd);
  // Ctrl-C ends the helper, not the shell.
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    // The wait wakes every 100 ms to look at the flag. 130 becomes the helper's exit code, and so
    // `*exitStatus`.
    if (interruptPending()) TerminateProcess(process.hProcess, 130);
  }
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  *exitStatus = static_cast<int>(code);
  return true;
}

#else

namespace {

// Ignores SIGPIPE while alive, so that a helper that stops reading early
// makes write() fail instead of ending the shell.
class SigpipeIgnored {
 public:
  // Keeps the previous SIGPIPE action in `saved_`, which the destructor puts back on every way out
  // of runProgram().
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace

bool runProgram(const std::vector<std::string>& arguments, std::string_view input, int* exitStatus,
                std::string* error) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  // These actions run in the child: standard input becomes the read end, and the write end is
  // closed so that the child does not keep its own input open.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the strings in `arguments`, which outlive the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SigpipeIgnored sigpipeIgnored;
  pid_t child = 0;
  int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  // posix_spawnp() returns the error number itself, so the message uses `spawned` and not errno.
  if (spawned != 0) {
    close(pipeEnds[1]);
    *error = "cannot run '" + arguments[0] + "': " + std::strerror(spawned);
    return false;
  }
  const char* data = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    ssize_t written = write(pipeEnds[1], data, left);
    if (written < 0) {
      // A signal other than Ctrl-C only repeats the write; after Ctrl-C the rest of the input is
      // given up and the loop below ends the helper.
      if (errno == EINTR && !interruptPending()) continue;
      break;  // it stopped reading; its exit status tells the rest
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  close(pipeEnds[1]);
  // Filled by waitpid() with either an exit code or a signal; a helper ended by SIGTERM (15) is
  // reported as 128 + 15 = 143.
  int status = 0;
  bool stopped = false;
  while (true) {
    // Ctrl-C ends the helper, not the shell (a terminal sends it to both).
    if (interruptPending() && !stopped) {
      kill(child, SIGTERM);
      // SIGTERM is sent once; the loop then goes on waiting, so that the child is reaped and
      // leaves no zombie.
      stopped = true;
    }
    if (waitpid(child, &status, 0) >= 0) break;
    if (errno != EINTR) {
      *error = std::string("cannot wait for '") + arguments[0] + "': " + std::strerror(errno);
      return false;
    }
  }
  *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

#endif

}  // namespace korvo::platform
