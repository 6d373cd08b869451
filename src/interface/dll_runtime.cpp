// Windows only. korvo.dll carries its own copy of the C++ runtime, whose
// emergency exception buffer is taken from the host's C heap when the DLL is
// loaded; the runtime itself never gives it back, so every FreeLibrary would
// leave it behind. It is released here as the DLL's static objects are
// destroyed at unload, when no more exceptions can be thrown.
namespace __gnu_cxx {
void __freeres();  // libstdc++: frees the emergency exception buffer
}  // namespace __gnu_cxx

namespace {

struct RuntimeBufferRelease {
  RuntimeBufferRelease() = default;
  RuntimeBufferRelease(const RuntimeBufferRelease&) = delete;
  RuntimeBufferRelease& operator=(const RuntimeBufferRelease&) = delete;
  ~RuntimeBufferRelease() { __gnu_cxx::__freeres(); }
};

RuntimeBufferRelease gRuntimeBufferRelease;

}  // namespace
