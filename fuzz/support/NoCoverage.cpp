// The coverage hook for programs of a fuzzing build that run outside the fuzzer, such as the generators the build
// itself runs: every basic block calls it, and it records nothing.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {}
