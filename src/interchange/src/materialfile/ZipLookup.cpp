// Looking up an archive's entries by their exact full names.
#include "materialfile/detail/ZipLookup.h"

#include <algorithm>

namespace materialfile::detail {

const zip::Entry* FindEntry(std::span<const zip::Entry> entries, std::string_view name) {
  const auto found = std::ranges::find(entries, name, &zip::Entry::name);
  return found == entries.end() ? nullptr : &*found;
}

const zip::Entry* FindPresentEntry(std::span<const zip::Entry> entries, std::string_view name) {
  const zip::Entry* entry = FindEntry(entries, name);
  return entry != nullptr && !entry->data.empty() ? entry : nullptr;
}

}  // namespace materialfile::detail
