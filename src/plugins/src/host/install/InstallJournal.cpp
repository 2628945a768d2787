// The install journal: which plugin folder a complete staging folder is meant for, and when it was written.
#include <nlohmann/json.hpp>
#include <system_error>

#include "detail/ReadFile.h"
#include "plugins/host/PluginInstall.h"

namespace plugins {
namespace {

// A journal is a few dozen bytes; anything much larger is not one.
constexpr uint64_t kMaxJournalBytes = 64 * 1024;

}  // namespace

std::optional<InstallJournal> ParseInstallJournal(std::string_view text) {
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  const auto directory = object.find("directory");
  if (directory == object.end() || !directory->is_string()) return std::nullopt;
  InstallJournal journal{.directory = directory->get<std::string>()};
  if (journal.directory.empty() || journal.directory == "." || journal.directory == ".." ||
      journal.directory.find('/') != std::string::npos || journal.directory.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (const auto sequence = object.find("sequence"); sequence != object.end() && sequence->is_number_unsigned()) {
    journal.sequence = sequence->get<uint64_t>();
  }
  return journal;
}

std::optional<InstallJournal> ReadInstallJournal(const std::filesystem::path& journal) {
  const detail::ReadResult read = detail::ReadRegularFile(journal, kMaxJournalBytes);
  if (!read.bytes) return std::nullopt;
  return ParseInstallJournal(*read.bytes);
}

void DiscardInstallJournal(const std::filesystem::path& journal) {
  std::string base = journal.string();
  if (base.ends_with(".journal")) base.resize(base.size() - std::string_view(".journal").size());
  std::error_code ignored;
  std::filesystem::remove_all(base + ".installing", ignored);
  std::filesystem::remove_all(base + ".replaced", ignored);
  std::filesystem::remove(journal, ignored);
}

}  // namespace plugins
