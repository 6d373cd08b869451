// What the Windows test hosts share to load korvo.dll as a real host does:
// the DLL's path beside the running program, and the exports resolved by
// their undecorated names.
#ifndef KORVO_TESTS_WINDOWS_DLL_H_
#define KORVO_TESTS_WINDOWS_DLL_H_

#include <windows.h>

#include <string>

namespace korvo::testing {

// korvo.dll in the folder of the running program.
inline std::string dllPath() {
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + "korvo.dll";
}

// GetProcAddress's FARPROC goes through the generic void (*)() on its way to
// the real type.
template <typename Fn>
Fn resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace korvo::testing

#endif  // KORVO_TESTS_WINDOWS_DLL_H_
