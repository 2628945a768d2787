// Writing a screenshot's PNG bytes at the path a client gave.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace mcp::detail {

// Makes the UTF-8 path absolute against the working directory, creates its folder and replaces the file through a
// temporary beside it, so a failed write leaves any earlier file whole. The absolute path in UTF-8, or the message.
[[nodiscard]] std::expected<std::string, std::string> WriteScreenshotFile(std::string_view path,
                                                                          const std::vector<uint8_t>& png);

}  // namespace mcp::detail
