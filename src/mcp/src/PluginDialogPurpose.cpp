// Plugin file-dialog purposes.
#include "mcp/PluginDialogPurpose.h"

namespace mcp {

namespace {
constexpr int32_t kFirstPurpose = 12;
constexpr int32_t kLastKind = 4;
}  // namespace

// Kinds 1 to 4 become 13 to 16; any other kind becomes 12, which PluginDialogKind reads back as 0.
int32_t PluginDialogPurpose(int32_t kind) {
  return kind >= 1 && kind <= kLastKind ? kFirstPurpose + kind : kFirstPurpose;
}

// Purpose 15 gives kind 3.
std::optional<int32_t> PluginDialogKind(int32_t purpose) {
  if (purpose < kFirstPurpose || purpose > kFirstPurpose + kLastKind) return std::nullopt;
  return purpose - kFirstPurpose;
}

}  // namespace mcp
