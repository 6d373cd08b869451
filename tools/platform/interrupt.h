// Ctrl-C as a request to the shell rather than the end of it: once caught,
// an interrupt only sets a flag that the shell looks at between commands,
// at the prompt and while it waits for a helper program. POSIX: a SIGINT
// handler installed without SA_RESTART, so that a blocking read returns;
// Windows: a console control handler.
#ifndef KORVO_TOOLS_PLATFORM_INTERRUPT_H_
#define KORVO_TOOLS_PLATFORM_INTERRUPT_H_

namespace korvo::platform {

// From now on Ctrl-C sets the flag instead of ending the process.
void catchInterrupts();

// True when Ctrl-C came since the flag was last taken.
bool interruptPending();

// Returns interruptPending() and clears the flag. A taken interrupt also
// clears stdout's error flag: a write that Ctrl-C cut short (EINTR) is not a
// failure of the output, and must not make the shell exit 1 at the end.
bool takeInterrupt();

}  // namespace korvo::platform

#endif  // KORVO_TOOLS_PLATFORM_INTERRUPT_H_
