#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace scripting {

// Every byte of the file as it is (a UTF-8 signature too); none when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace scripting
