/* A stand-in module that exports SendString and no RecvString, so that the
 * shell's refusal of a module with a missing export can be tested. */
#if defined(_WIN32)
#  define LACKS_RECV_API __declspec(dllexport)
#else
#  define LACKS_RECV_API __attribute__((visibility("default")))
#endif

LACKS_RECV_API void SendString(const char* command) { (void)command; }
