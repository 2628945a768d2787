// Edge coverage for afl++ from g++'s -fsanitize-coverage=trace-pc: afl++'s gcc plugin refuses Debian's gcc, so every
// basic block calls this hook, which hashes its caller's address into afl's shared edge map.
#include <cstdint>

extern "C" {
extern uint8_t* __afl_area_ptr;
extern uint32_t __afl_map_size;

__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {
  static thread_local uintptr_t previous = 0;
  auto location = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  location = (location >> 4) ^ (location << 8);
  const uintptr_t mask = __afl_map_size - 1;  // afl's map sizes are powers of two
  ++__afl_area_ptr[(location ^ previous) & mask];
  previous = (location & mask) >> 1;
}
}
