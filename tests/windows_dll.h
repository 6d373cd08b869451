// What the Windows test hosts share to load korvo.dll as a real host does:
// the DLL's path beside the running program, and the exports resolved by
// their undecorated names, and the C runtime heap they share with it.
#ifndef KORVO_TESTS_WINDOWS_DLL_H_
#define KORVO_TESTS_WINDOWS_DLL_H_

#include <malloc.h>
#include <windows.h>

#include <cstddef>
#include <string>

#include "korvo/korvo.h"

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

// korvo.dll loaded for the object's lifetime (or between load() and
// unload()), with both exports resolved.
class LoadedDll {
 public:
  LoadedDll() { load(); }
  LoadedDll(const LoadedDll&) = delete;
  LoadedDll& operator=(const LoadedDll&) = delete;
  ~LoadedDll() { unload(); }

  // Loads korvo.dll again after unload(); true when both exports resolved.
  bool load() {
    module_ = LoadLibraryA(dllPath().c_str());
    send_ = module_ == nullptr ? nullptr : resolve<KorvoSendStringFn>(module_, "SendString");
    recv_ = module_ == nullptr ? nullptr : resolve<KorvoRecvStringFn>(module_, "RecvString");
    return ready();
  }
  // FreeLibrary; false when it failed (or nothing was loaded).
  bool unload() {
    const bool freed = module_ != nullptr && FreeLibrary(module_) != 0;
    module_ = nullptr;
    return freed;
  }

  // True when the DLL is loaded and both exports resolved.
  bool ready() const { return module_ != nullptr && send_ != nullptr && recv_ != nullptr; }
  HMODULE module() const { return module_; }

  void send(const char* text) const { send_(text); }
  void send(const std::string& text) const { send_(text.c_str()); }
  std::string recv() const { return recv_(); }
  std::string ask(const std::string& text) const {
    send(text);
    return recv();
  }
  KorvoSendStringFn sendFn() const { return send_; }
  KorvoRecvStringFn recvFn() const { return recv_; }

 private:
  HMODULE module_ = nullptr;
  KorvoSendStringFn send_ = nullptr;
  KorvoRecvStringFn recv_ = nullptr;
};

}  // namespace korvo::testing

#endif  // KORVO_TESTS_WINDOWS_DLL_H_
