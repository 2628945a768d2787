// The wording of a tool's refusal of a result beyond the coordinate range, and its log line.
#include "detail/RangeRefusal.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "model/ValueChecks.h"

namespace tools::detail {

namespace {

// Builds refusal texts around one shared phrase and recognises them again by searching for it, so
// both sides must keep taking it from here. Kernel errors are told apart by their code and message
// wording, which ties that test to the kernel's texts.
std::string PassedRange() {
  return " would pass " + model::CoordinateRangeText();
}

}  // namespace

std::string RangeRefusal(std::string_view refusal, std::string_view result) {
  std::string text(result);
  if (!text.empty()) text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  // An upper-case first letter marks a sentence, which follows a full stop; anything else, an
  // empty refusal included, follows a colon.
  const bool sentence = !refusal.empty() && std::isupper(static_cast<unsigned char>(refusal.front()));
  text += PassedRange() + (sentence ? ". " : ": ") + std::string(refusal);
  if (!text.ends_with('.')) text += '.';
  return text;
}

bool IsRangeRefusal(std::string_view message) {
  return message.find(PassedRange()) != std::string_view::npos;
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
