// When a stored guide, text, linear dimension or section plane record is usable.
#pragma once

#include <optional>
#include <string_view>

#include "core/detail/EntityRecord.h"

namespace model::detail {

// Every position and offset the record keeps lies within the supported coordinate range (model/ValueChecks.h); a
// guide's direction is not a position and is not bounded here.
[[nodiscard]] bool AnnotationInCoordinateRange(const GuideRecord& guide);
[[nodiscard]] bool AnnotationInCoordinateRange(const TextRecord& text);
[[nodiscard]] bool AnnotationInCoordinateRange(const DimensionRecord& dimension);
[[nodiscard]] bool AnnotationInCoordinateRange(const SectionPlaneRecord& plane);

// What a refusal for the coordinate range calls the record's positions ("text point and leader").
[[nodiscard]] std::string_view PositionsName(const GuideRecord& guide);
[[nodiscard]] std::string_view PositionsName(const TextRecord& text);
[[nodiscard]] std::string_view PositionsName(const DimensionRecord& dimension);
[[nodiscard]] std::string_view PositionsName(const SectionPlaneRecord& plane);

// The record's PositionsName when its positions are all finite but not all within
// the coordinate range; none otherwise (a non-finite record is refused for what it is, not for the range).
[[nodiscard]] std::optional<std::string_view> PositionsBeyondRange(const GuideRecord& guide);
[[nodiscard]] std::optional<std::string_view> PositionsBeyondRange(const TextRecord& text);
[[nodiscard]] std::optional<std::string_view> PositionsBeyondRange(const DimensionRecord& dimension);
[[nodiscard]] std::optional<std::string_view> PositionsBeyondRange(const SectionPlaneRecord& plane);
// The same for a guide, text, dimension or section plane payload; none for any other.
[[nodiscard]] std::optional<std::string_view> PositionsBeyondRange(const EntityPayload& payload);

// A position in the coordinate range and a direction that is zero (a guide point) or whose finite squared length is at
// least 1e-24.
[[nodiscard]] bool IsValidGuideRecord(const GuideRecord& guide);

// A label of at least one byte, a point and leader in the coordinate range (screen texts keep them too), a valid
// style (TextStyle::IsValid) and, for a screen text, a screen position in the range.
[[nodiscard]] bool IsValidTextRecord(const TextRecord& text);

// Start, end and offset in the coordinate range, with start and end more than 1e-9 apart.
[[nodiscard]] bool IsValidDimensionRecord(const DimensionRecord& dimension);

// A point in the coordinate range and a finite normal whose squared length is within 1e-9 of 1.
[[nodiscard]] bool IsValidSectionPlaneRecord(const SectionPlaneRecord& plane);

}  // namespace model::detail
