// What the Windows test hosts share to load korvo.dll as a real host does:
// the DLL's path beside the running program, and the exports resolved by
// their undecorated names, and the C runtime heap they share with it.
#ifndef KORVO_TESTS_WINDOWS_DLL_H_
#define KORVO_TESTS_WINDOWS_DLL_H_

#include <malloc.h>
#include <windows.h>

#include <cstddef>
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

// Bytes in use on the C runtime's heap, which the DLL's operator new shares
// with the program.
inline std::size_t crtHeapInUse() {
  std::size_t total = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) total += entry._size;
  }
  return total;
}

}  // namespace korvo::testing

#endif  // KORVO_TESTS_WINDOWS_DLL_H_
