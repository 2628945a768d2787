// When a stored text, linear dimension or section plane record is usable.
#pragma once

#include "core/detail/EntityRecord.h"

namespace model::detail {

// A label of at least one byte, a finite point and leader (screen texts keep them too), a valid style
// (TextStyle::IsValid) and, for a screen text, a finite screen position.
[[nodiscard]] bool IsValidTextRecord(const TextRecord& text);

// Finite start, end and offset, with start and end more than 1e-9 apart.
[[nodiscard]] bool IsValidDimensionRecord(const DimensionRecord& dimension);

// A finite point and a finite normal whose squared length is within 1e-9 of 1.
[[nodiscard]] bool IsValidSectionPlaneRecord(const SectionPlaneRecord& plane);

}  // namespace model::detail
