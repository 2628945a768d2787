// The feedback report that the feedback window fills and the feedback request is built from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace feedback {

struct FeedbackReport {
  // UTF-8 texts.
  std::string message;
  std::string email;
  std::string platform;
  // The screenshot's size in pixels; 0 and 0 without one.
  int32_t width = 0;
  int32_t height = 0;
  // PNG bytes; empty when there is no screenshot.
  std::vector<uint8_t> screenshot;
  // The saved model file; empty when none is attached.
  std::vector<uint8_t> model;
  std::string model_file_name;
};

}  // namespace feedback
