// Reading and safely writing script files as UTF-8 text of bounded size.
#include "scripts/detail/ScriptFile.h"

#include <algorithm>

#include "detail/FileNameText.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/RegularFile.h"
#include "foundation/text/Utf8.h"

namespace gui::detail {

// Checks and converts script text between disk and editor. Reading goes through ReadScriptFile
// into this function, which refuses oversized or non-UTF-8 bytes and drops carriage returns, so
// "a\r\nb" becomes "a\nb". Writing adds a missing final line break and does not bring the carriage
// returns back.
std::expected<std::string, ScriptReadError> ScriptTextFromBytes(std::string_view bytes) {
  if (bytes.size() > kLargestScriptBytes) return std::unexpected(ScriptReadError::kTooLarge);
  if (!IsValidUtf8(bytes)) return std::unexpected(ScriptReadError::kNotUtf8);
  std::string text;
  text.reserve(bytes.size());
  std::ranges::copy_if(bytes, std::back_inserter(text), [](char c) { return c != '\r'; });
  return text;
}

std::expected<std::string, ScriptReadError> ReadScriptFile(const std::filesystem::path& path) {
  const auto bytes = files::ReadRegularFileText(path, kLargestScriptBytes);
  if (!bytes) {
    // Only the size failure keeps its own reason; all others become one general message.
    return std::unexpected(bytes.error() == files::FileReadFailure::kSize ? ScriptReadError::kTooLarge
                                                                          : ScriptReadError::kUnreadable);
  }
  return ScriptTextFromBytes(*bytes);
}

std::string DescribeScriptReadError(ScriptReadError error, const std::filesystem::path& path) {
  const std::string name = FileNameText(path);
  switch (error) {
    case ScriptReadError::kTooLarge:
      return "Could not open " + name + ": it is larger than 32 MB.";
    case ScriptReadError::kNotUtf8:
      return "Could not open " + name + ": it is not UTF-8 text.";
    case ScriptReadError::kUnreadable:
      // Leaves the switch for the plain message below, which gives no cause.
      break;
  }
  return "Could not open " + name + ".";
}

std::string ScriptFileBytes(std::string_view text) {
  std::string bytes(text);
  // "x" is written as "x\n", while empty text stays an empty file.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return bytes;
}

bool WriteScriptFile(const std::filesystem::path& path, std::string_view text) {
  return files::ReplaceFileAtomically(path, ScriptFileBytes(text)).has_value();
}

}  // namespace gui::detail
