// How a caller listens to a parse: its log lines and its progress through the long steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "openskp/ParseError.h"

namespace openskp {

enum class LogLevel : uint32_t {
  Warning = 0,  // a part was skipped or routed elsewhere
  Info = 1,     // start and completion of a parse
};

struct ParseOptions {
  std::function<void(ParseStage stage, size_t done, size_t total)> progress_callback;
  std::function<void(LogLevel level, std::string_view text)> log_callback;  // the view lives only during the call

  // Each does nothing while its callback is empty.
  void log(LogLevel level, std::string_view text) const;
  void report_progress(ParseStage stage, size_t done, size_t total) const;
};

}  // namespace openskp
