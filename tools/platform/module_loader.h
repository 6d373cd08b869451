// ModuleLoader: loads a build of the Korvo module by path at run time and
// resolves its two exports by name, as any host does. The only platform code
// that the shell and the tests share (dlopen here, LoadLibraryA on Windows).
#ifndef KORVO_TOOLS_PLATFORM_MODULE_LOADER_H_
#define KORVO_TOOLS_PLATFORM_MODULE_LOADER_H_

#include <string>

#include "korvo/korvo.h"

namespace korvo::platform {

class ModuleLoader {
 public:
  ModuleLoader() = default;
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;
  ~ModuleLoader() { unload(); }

  // Loads the module at `path` and resolves SendString and RecvString. On
  // failure returns false and sets `*error` to a message for the user.
  [[nodiscard]] bool load(const std::string& path, std::string* error);

  // Unloads the module, if loaded; the two pointers become null.
  void unload();

  bool loaded() const { return handle_ != nullptr; }
  KorvoSendStringFn sendString() const { return send_; }
  KorvoRecvStringFn recvString() const { return recv_; }

  // The default module path: the platform's file name of the module in the
  // directory of the running executable.
  static std::string defaultModulePath();

  // The directory of the running executable, ending with a separator ("./"
  // when it cannot be found).
  static std::string executableDirectory();

  // The platform's file name of the module: "libkorvo.so" or "korvo.dll".
  static const char* moduleFileName();

 private:
  void* handle_ = nullptr;
  KorvoSendStringFn send_ = nullptr;
  KorvoRecvStringFn recv_ = nullptr;
};

}  // namespace korvo::platform

#endif  // KORVO_TOOLS_PLATFORM_MODULE_LOADER_H_
