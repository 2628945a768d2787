// Failed CHECKs: one critical log line, then an immediate abort without unwinding or exit handlers.
#include "core/detail/Check.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

namespace model::detail {
namespace {

[[noreturn]] void Fail(std::string_view failure_text, std::string_view source, int line, const std::string& message) {
  LogCheckFailure("{} [{}:{}] {}", failure_text, source, line, message);
  std::abort();
}

// Message formats are the kernel's own constants; a malformed one still must not hide the failure.
template <typename... Args>
std::string FormatMessage(std::string_view format, const Args&... args) {
  try {
    return fmt::format(fmt::runtime(format), args...);
  } catch (const fmt::format_error&) {
    return std::string(format);
  }
}

}  // namespace

void LogCheckFailure(std::string_view line_format, std::string_view failure_text, std::string_view source, int line,
                     std::string_view message) {
  const auto logger = spdlog::default_logger();
  if (logger == nullptr) return;
  logger->log(spdlog::level::critical, fmt::format(fmt::runtime(line_format), failure_text, source, line, message));
  // The process ends next; push the line out of any buffering sink first.
  logger->flush();
}

void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line, std::string_view format) {
  Fail(failure_text, source, line, FormatMessage(format));
}

void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line, std::string_view format,
                        uint64_t argument) {
  Fail(failure_text, source, line, FormatMessage(format, argument));
}

void ReportCheckFailure(std::string_view failure_text, std::string_view source, int line, std::string_view format,
                        int32_t argument) {
  Fail(failure_text, source, line, FormatMessage(format, argument));
}

}  // namespace model::detail
