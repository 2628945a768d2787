// Reading and writing whole files for plugins, bounded in size and never left half-written.
#include "host/natives/PluginFileIo.h"

#include <fmt/format.h>

#include <system_error>
#include <vector>

#include "detail/ReadFile.h"
#include "foundation/files/AtomicFile.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::ScriptException;

namespace {

// Holds for reading and for writing; a file of exactly this size is still accepted.
constexpr uint64_t kMaxFileBytes = 268'435'456;

}  // namespace

std::string ReadFileCapped(const std::filesystem::path& path, std::string_view shown) {
  std::error_code error;
  // The overload with an error code reports a missing file through `error` instead of throwing a
  // filesystem exception, which lets the message use `shown` in place of the path.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    throw ScriptException(ScriptException::kError, fmt::format("Could not read {}: {}", shown, error.message()));
  }
  if (size > kMaxFileBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("{} is larger than {} bytes", shown, kMaxFileBytes));
  }
  // The limit is passed again because the file may grow between asking for its size and reading
  // it.
  ReadResult read = ReadRegularFile(path, kMaxFileBytes);
  if (!read.bytes) throw ScriptException(ScriptException::kError, fmt::format("Could not read {}", shown));
  return std::move(*read.bytes);
}

void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string_view shown) {
  // Refused before the write starts, so the existing file keeps its content.
  if (bytes.size() > kMaxFileBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("{} would be larger than {} bytes", shown, kMaxFileBytes));
  }
  // The `files::` qualifier matters: it picks the two-argument function of the foundation, not
  // this one of the same name.
  if (!files::ReplaceFileAtomically(path, bytes)) {
    throw ScriptException(ScriptException::kError, fmt::format("Could not write {}", shown));
  }
}

// Tries the string first and falls back to bytes when GetString throws. If the argument is
// neither, the exception from GetBytes reaches the caller.
std::string ContentOf(scripting::Call& call, size_t index) {
  try {
    return call.GetString(index);
  } catch (const ScriptException&) {
    const std::vector<uint8_t> bytes = call.GetBytes(index);
    return std::string(bytes.begin(), bytes.end());
  }
}

scripting::Value MakeContent(scripting::Call& call, std::string_view bytes, bool as_bytes) {
  if (!as_bytes) return call.MakeString(bytes);
  return call.MakeBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace plugins::detail
