// The wording of a tool's refusal of a result beyond the coordinate range, and its log line.
#include "detail/RangeRefusal.h"

#include <spdlog/spdlog.h>

#include "model/ValueChecks.h"

namespace tools::detail {

namespace {

std::string PassedRange() {
  return " would pass " + model::CoordinateRangeText() + ".";
}

}  // namespace

std::string RangeRefusal(std::string_view refusal, std::string_view result) {
  if (refusal.ends_with('.')) refusal.remove_suffix(1);
  return std::string(refusal) + ": " + std::string(result) + PassedRange();
}

bool IsRangeRefusal(std::string_view message) {
  return message.ends_with(PassedRange());
}

bool IsRangeError(const model::ModelError& error) {
  return error.code == model::ModelError::kInvalidArgument &&
         (error.message.find("outside the supported range") != std::string::npos ||
          error.message.find("beyond the coordinate range") != std::string::npos);
}

void LogRefusal(std::string_view tool, std::string_view message) {
  spdlog::warn("{} refused: {}", tool, message);
}

}  // namespace tools::detail
