// Forwarding a parse's log lines and progress to the caller's callbacks, when it set them.
#include "openskp/ParseOptions.h"

namespace openskp {

void ParseOptions::log(LogLevel level, std::string_view text) const {
  if (log_callback) log_callback(level, text);
}

void ParseOptions::report_progress(ParseStage stage, size_t done, size_t total) const {
  if (progress_callback) progress_callback(stage, done, total);
}

}  // namespace openskp
