// When a stored guide, text, linear dimension or section plane record is usable.
#pragma once

#include "core/detail/EntityRecord.h"

namespace model::detail {

// A finite position and a direction that is zero (a guide point) or whose finite squared length is at least 1e-24.
[[nodiscard]] bool IsValidGuideRecord(const GuideRecord& guide);

// A label of at least one byte, a finite point and leader (screen texts keep them too), a valid style
// (TextStyle::IsValid) and, for a screen text, a finite screen position.
[[nodiscard]] bool IsValidTextRecord(const TextRecord& text);

// Finite start, end and offset, with start and end more than 1e-9 apart.
[[nodiscard]] bool IsValidDimensionRecord(const DimensionRecord& dimension);

// A finite point and a finite normal whose squared length is within 1e-9 of 1.
[[nodiscard]] bool IsValidSectionPlaneRecord(const SectionPlaneRecord& plane);

}  // namespace model::detail
