// Each windowed run loads the GL driver and unloads it again at glfwTerminate, and the unloaded driver's own
// allocations then look leaked from an unknown module. Leak checking stays on for everything else.
#include <cstdlib>

extern "C" int __lsan_is_turned_off() {
  return std::getenv("QUARVEL_WINDOW_TESTS") != nullptr ? 1 : 0;
}
