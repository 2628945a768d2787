// The kernel's invariant check: a failed CHECK logs one critical line and aborts the process.
#pragma once

#include <cstdint>
#include <string_view>

namespace model::detail {

// Formats `format` with the argument ("{}" rules), logs the failure line and aborts. Never returns.
[[noreturn]] void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line,
                                     std::string_view format);
[[noreturn]] void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line,
                                     std::string_view format, uint64_t argument);
[[noreturn]] void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line,
                                     std::string_view format, int32_t argument);

// Writes the one critical line "{failure text} [{source}:{line}] {message}" through the default logger.
void LogCheckFailure(std::string_view line_format, std::string_view failure_text, std::string_view source, int line,
                     std::string_view message);

// The sources that CHECK lines name where several files report as one.
inline constexpr std::string_view kHistorySource = "src\\model\\src\\History";
inline constexpr std::string_view kModelOperationSource = "src\\model\\src\\ModelOperation";
inline constexpr std::string_view kMutationWriterSource = "src\\model\\src\\MutationWriter";

}  // namespace model::detail

// Guards an invariant of the kernel's own code, never input. `source` names the checking file
// ("src\\model\\src\\Entity"); the optional argument fills the message's "{}".
#define QUARVEL_CHECK(condition, source, ...) QUARVEL_CHECK_AT(condition, source, __LINE__, __VA_ARGS__)

// QUARVEL_CHECK logging the given line instead of its own, for sites whose logged line must stay the same
// whatever is edited around them.
#define QUARVEL_CHECK_AT(condition, source, line, ...)                                                 \
  do {                                                                                                 \
    if (!(condition)) [[unlikely]] {                                                                   \
      ::model::detail::ReportCheckFailure("CHECK FAILED: " #condition " ", source, line, __VA_ARGS__); \
    }                                                                                                  \
  } while (false)
