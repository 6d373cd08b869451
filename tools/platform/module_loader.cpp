/*
 * Loads a module, looks up its two exports and keeps the handle and both pointers together. Three
 * small functions hide the difference between LoadLibraryA and dlopen, and load() and unload() are
 * written once on top of them. Pointers handed out earlier must not be called after unload(), a
 * new load() or the loader's destruction.
 */
#include "platform/module_loader.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <unistd.h>

#  include <climits>
#endif

namespace korvo::platform {
namespace {

// The three loader primitives; everything else is shared.
#if defined(_WIN32)

void* openLibrary(const std::string& path, std::string* reason) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *reason = "error " + std::to_string(GetLastError());
  return module;
}

void (*findSymbol(void* module, const char* name))() {
  return reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeLibrary(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

#else

void* openLibrary(const std::string& path, std::string* reason) {
  // RTLD_NOW makes an unresolved function fail here, with a message, rather than at its first
  // call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* text = dlerror();
    *reason = text != nullptr ? text : "unknown error";
  }
  return module;
}

void (*findSymbol(void* module, const char* name))() {
  return reinterpret_cast<void (*)()>(dlsym(module, name));
}

void closeLibrary(void* module) { dlclose(module); }

#endif

}  // namespace

bool ModuleLoader::load(const std::string& path, std::string* error) {
  // The old module goes first, so after a failed load nothing is loaded.
  unload();
  std::string reason;
  void* module = openLibrary(path, &reason);
  if (module == nullptr) {
    *error = "cannot load module '" + path + "': " + reason;
    return false;
  }
  auto send = reinterpret_cast<KorvoSendStringFn>(findSymbol(module, "SendString"));
  auto recv = reinterpret_cast<KorvoRecvStringFn>(findSymbol(module, "RecvString"));
  if (send == nullptr || recv == nullptr) {
    *error =
        "module '" + path + "' lacks the export " + (send == nullptr ? "SendString" : "RecvString");
    closeLibrary(module);
    return false;
  }
  // Set only once both exports are found: loaded() therefore implies two non-null pointers.
  handle_ = module;
  send_ = send;
  recv_ = recv;
  return true;
}

void ModuleLoader::unload() {
  if (handle_ != nullptr) closeLibrary(handle_);
  handle_ = nullptr;
  send_ = nullptr;
  recv_ = nullptr;
}

std::string ModuleLoader::defaultModulePath() { return executableDirectory() + moduleFileName(); }

std::string ModuleLoader::executableDirectory() {
#if defined(_WIN32)
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer, length);
#else
  char buffer[PATH_MAX];
  // readlink() writes no terminating null, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  std::string path = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
#endif
  // The separator is kept: "/opt/korvo/shell" gives "/opt/korvo/", ready for a file name. An empty
  // path has none and becomes "./".
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

const char* ModuleLoader::moduleFileName() {
#if defined(_WIN32)
  return "korvo.dll";
#else
  return "libkorvo.so";
#endif
}

}  // namespace korvo::platform
