#include "platform/module_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace korvo {

#if defined(_WIN32)

bool ModuleLoader::load(const std::string& path, std::string* error) {
  unload();
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    *error = "cannot load module '" + path + "' (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto send = reinterpret_cast<KorvoSendStringFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "SendString")));
  auto recv = reinterpret_cast<KorvoRecvStringFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "RecvString")));
  if (send == nullptr || recv == nullptr) {
    *error = "module '" + path + "' lacks the export " +
             (send == nullptr ? "SendString" : "RecvString");
    FreeLibrary(module);
    return false;
  }
  handle_ = module;
  send_ = send;
  recv_ = recv;
  return true;
}

void ModuleLoader::unload() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
  send_ = nullptr;
  recv_ = nullptr;
}

std::string ModuleLoader::defaultModulePath() {
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer, length);
  std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "korvo.dll";
}

#else

bool ModuleLoader::load(const std::string& path, std::string* error) {
  unload();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    *error = "cannot load module '" + path + "': " + (reason ? reason : "unknown error");
    return false;
  }
  auto send = reinterpret_cast<KorvoSendStringFn>(dlsym(module, "SendString"));
  auto recv = reinterpret_cast<KorvoRecvStringFn>(dlsym(module, "RecvString"));
  if (send == nullptr || recv == nullptr) {
    *error = "module '" + path + "' lacks the export " +
             (send == nullptr ? "SendString" : "RecvString");
    dlclose(module);
    return false;
  }
  handle_ = module;
  send_ = send;
  recv_ = recv;
  return true;
}

void ModuleLoader::unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  send_ = nullptr;
  recv_ = nullptr;
}

std::string ModuleLoader::defaultModulePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  std::string path = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
  std::size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1)) +
         "libkorvo.so";
}

#endif

}  // namespace korvo
