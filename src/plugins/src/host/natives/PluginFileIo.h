// Reading and writing whole files for plugins (their data files and the files the user chose for them), bounded
// in size and never leaving a file half-written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "scripting/Call.h"

namespace plugins::detail {

// The whole file; `shown` names it in the messages.
std::string ReadFileCapped(const std::filesystem::path& path, std::string_view shown);
// Replaces the file's content: the old content or the new, never a mix.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string_view shown);
// A string argument as UTF-8, anything else as bytes.
std::string ContentOf(scripting::Call& call, size_t index);
// The bytes as a Uint8Array, or as a string of UTF-8 text.
scripting::Value MakeContent(scripting::Call& call, std::string_view bytes, bool as_bytes);

}  // namespace plugins::detail
