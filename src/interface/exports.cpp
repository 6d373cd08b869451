// The module's only two entry points. Each goes through the process-wide
// registry, which is constructed when the library is loaded and destroyed,
// with every graph in it, when it is unloaded. No exception crosses here.
#include "korvo/korvo.h"

#include "interface/dispatcher.h"
#include "registry/graph_registry.h"

namespace {

korvo::GraphRegistry gRegistry;

}  // namespace

extern "C" KORVO_API void SendString(const char* command) {
  korvo::sendCommand(gRegistry, command);
}

extern "C" KORVO_API const char* RecvString(void) { return gRegistry.recvString(); }
