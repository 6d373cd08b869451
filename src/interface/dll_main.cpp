// The Windows entry point does nothing: the registry is a static object that
// the runtime constructs before DllMain runs and destroys at unload.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
