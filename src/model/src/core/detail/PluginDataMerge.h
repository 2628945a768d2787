// The union of two shared plugin-data maps, for records that are merged into one.
#pragma once

#include "core/detail/EntityRecord.h"

namespace model::detail {

// Every entry of `first`, plus each entry of `second` whose plugin id `first` lacks: on a shared id the first
// map's value wins. Returns `first` itself (not a copy) whenever the union holds nothing more, and `second` itself
// when `first` is empty, so holders keep sharing one map.
[[nodiscard]] SharedPluginData MergeSharedPluginData(const SharedPluginData& first, const SharedPluginData& second);

}  // namespace model::detail
