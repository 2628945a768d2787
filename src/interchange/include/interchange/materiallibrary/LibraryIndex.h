// The material library's index.json: the list of materials a library offers, each with the digest of its file.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/materialfile/Credit.h"

namespace materiallibrary {

struct LibraryEntry {
  std::string id;  // lower-case letters, digits, ".", "_", "-": safe in URLs and file names as it stands
  std::string name;
  std::string category;
  std::vector<std::string> tags;
  materialfile::Credit credit;
  std::string sha256;  // 64 lower-case hexadecimal digits of the material file's SHA-256 digest
  uint64_t size = 0;
  friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// The entries in index order, or one of three messages when the text is not a version 1 index with a "materials"
// array. Entries that break a rule (id, name, digest, a repeated id) are skipped without a message.
[[nodiscard]] std::expected<std::vector<LibraryEntry>, std::string> ParseIndex(std::string_view text);

// Whether what is kept for `id` is stale once `next` replaces `current`: true unless both lists hold the id (the
// first holder counts) with byte-equal digests.
[[nodiscard]] bool ItemChanged(std::span<const LibraryEntry> current, std::span<const LibraryEntry> next,
                               std::string_view id);

}  // namespace materiallibrary
