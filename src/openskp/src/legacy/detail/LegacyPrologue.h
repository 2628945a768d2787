// Where the document data of an older file starts (the anchor), which slot number its first declaration took (the
// slot base, found by trying candidates), and the prologue every trial reads: materials, layers, the definition
// anchor, the definitions and the model's own entity list.
#pragma once

#include <span>
#include <vector>

#include "legacy/detail/Archive.h"

namespace openskp {

inline constexpr uint64_t kProvisionalSlotBase = 0x100000;
inline constexpr uint32_t kMaxMaterialCount = 100'000;
inline constexpr uint32_t kMaxLayerCount = 100'000;
inline constexpr uint32_t kMaxDefinitionCount = 1'000'000;
// Together the trials read at most the larger of this many times the file and kMinTrialBudget (and at most one
// trial's read beyond it). The floor gives a small file room for many candidates while a large one's refusal stays
// in proportion to its size: a trial reads some 60 MB a second.
inline constexpr uint64_t kTrialBudgetFactor = 16;
inline constexpr uint64_t kMinTrialBudget = uint64_t{16} << 20;

struct LegacyAnchor {
  uint64_t position = 0;
  uint32_t material_count = 0;  // 0 when the anchor is the layer declaration
  bool from_layers = false;
};

struct LegacyPrologue {
  std::vector<ArchiveObject> materials;
  LayerList layers;
  std::vector<ArchiveObject> roots;
};

struct LegacyTrial {
  Archive archive;
  LegacyPrologue prologue;
};

// The major version of the header text; none throws std::invalid_argument "invalid stoi argument".
int32_t legacy_major_version(ByteSpan bytes);
LegacyAnchor find_legacy_anchor(ByteSpan bytes, int32_t major_version);
std::vector<uint64_t> slot_base_candidates(ByteSpan bytes, const LegacyAnchor& anchor, int32_t major_version);
LegacyPrologue read_legacy_prologue(Archive& archive, uint32_t material_count);
// The first candidate whose trial reads the whole prologue; otherwise rethrows the failure of the trial that got
// furthest, also once the trials together have read `budget` bytes.
LegacyTrial try_slot_bases(ByteSpan bytes, const LegacyAnchor& anchor, int32_t major_version,
                           std::span<const uint64_t> candidates, uint64_t budget);

}  // namespace openskp
