/* Korvo: an in-process graph store driven through text commands.
 *
 * The module exports exactly two functions with C linkage and the platform's
 * default calling convention (cdecl on 32-bit Windows):
 *
 *   SendString(command)  carries out one command completely before it returns.
 *   RecvString()         returns the next answer text.
 *
 * Conventions:
 *   - Texts are byte strings ended by a zero byte; bytes pass through
 *     unchanged (the built-in help text is Windows-1251).
 *   - SendString copies the command; the caller may reuse its buffer at once.
 *     A null command is ignored like any unrecognised command.
 *   - RecvString never returns null. The text belongs to the module and stays
 *     valid and unchanged until the next call of either function; copy it to
 *     keep it longer. Never write through it or free it.
 *   - Query answers are taken last-in, first-out: after GETNET or GETMARKER
 *     the first RecvString returns the count, then the result lines from the
 *     last found back to the first.
 *   - No error is ever reported: a malformed command simply has no effect.
 *   - One call at a time: the module takes no locks.
 *
 * Example:
 *   SendString("new");
 *   SendString("NET(1,-,road,>,2)");
 *   SendString("GETNET(1,,,,)");
 *   int n = atoi(RecvString());          // "1"
 *   const char* line = RecvString();     // "-,\"road\",>,2"
 */
#ifndef KORVO_KORVO_H_
#define KORVO_KORVO_H_

#if defined(_WIN32)
#  if defined(KORVO_BUILDING_MODULE)
#    define KORVO_API /* exported through korvo.def */
#  else
#    define KORVO_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define KORVO_API __attribute__((visibility("default")))
#else
#  define KORVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Carries out one command text. */
KORVO_API void SendString(const char* command);

/* Returns the current answer: the next pending query text, if any, else the
 * last reply again. */
KORVO_API const char* RecvString(void);

/* Pointer types for hosts that resolve the exports at run time. */
typedef void (*KorvoSendStringFn)(const char* command);
typedef const char* (*KorvoRecvStringFn)(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KORVO_KORVO_H_ */
