// Looking up an archive's entries by their full names, byte for byte.
#pragma once

#include <span>
#include <string_view>

#include "foundation/zip/Entry.h"

namespace materialfile::detail {

// The first entry of that name, or null.
const zip::Entry* FindEntry(std::span<const zip::Entry> entries, std::string_view name);
// The same, but an entry of no bytes counts as missing.
const zip::Entry* FindPresentEntry(std::span<const zip::Entry> entries, std::string_view name);

}  // namespace materialfile::detail
