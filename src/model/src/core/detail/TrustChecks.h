// Whether this build runs, beside each trusted shortcut, the full check the shortcut stands for.
#pragma once

namespace model::detail {

// On in the sanitized test build, where a shortcut that stops agreeing with its check fails the next test run; the
// optimised program keeps the shortcuts alone.
#ifdef QUARVEL_TRUST_CHECKS
inline constexpr bool kCheckTrust = true;
#else
inline constexpr bool kCheckTrust = false;
#endif

// kCheckTrust as the library was compiled, for tests, which are compiled without its definitions.
[[nodiscard]] bool TrustChecksOn();

}  // namespace model::detail
