// Building the multipart/form-data post of one feedback report.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/feedback/FeedbackReport.h"
#include "foundation/http/Request.h"

namespace http {

// The text parts "message", "email", "platform" and "viewport" (width "x" height), a "screenshot" file part
// when there is one, a "model" file part when model bytes are attached, then the closing boundary line.
// Text values are copied unchanged; `boundary` must not occur in them.
[[nodiscard]] Request BuildFeedbackRequest(const feedback::FeedbackReport& report, std::string_view url,
                                           std::string_view boundary);

// Appends one file part; `file_name` must hold no double quote, backslash or control byte.
void AppendMultipartFile(std::vector<uint8_t>& body, std::string_view boundary, std::string_view field,
                         std::string_view file_name, std::string_view content_type, std::span<const uint8_t> bytes);

}  // namespace http
