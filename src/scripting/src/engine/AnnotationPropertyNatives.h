// The natives that read and change guides, texts, linear dimensions and section planes, and find a context's active
// section plane.
#pragma once

#include "engine/PropertyNatives.h"
#include "scripting/Call.h"

namespace scripting::detail {

inline constexpr NativeFunction GuidePosition = ReadProperty<model::Guide, &model::Guide::GetPosition>;
inline constexpr NativeFunction GuideDirection = ReadProperty<model::Guide, &model::Guide::GetDirection>;
inline constexpr NativeFunction GuideIsPoint = ReadProperty<model::Guide, &model::Guide::IsPoint>;
inline constexpr NativeFunction TextText = ReadProperty<model::Text, &model::Text::GetText>;
Value SetTextText(Call& call);
inline constexpr NativeFunction TextPoint = ReadProperty<model::Text, &model::Text::GetPoint>;
inline constexpr NativeFunction TextLeader = ReadProperty<model::Text, &model::Text::GetLeader>;
Value TextScreenPosition(Call& call);
Value TextStyle(Call& call);
Value TextFont(Call& call);
Value SetTextStyle(Call& call);
inline constexpr NativeFunction DimensionStart =
    ReadProperty<model::LinearDimension, &model::LinearDimension::GetStart>;
inline constexpr NativeFunction DimensionEnd = ReadProperty<model::LinearDimension, &model::LinearDimension::GetEnd>;
inline constexpr NativeFunction DimensionOffset =
    ReadProperty<model::LinearDimension, &model::LinearDimension::GetOffset>;
inline constexpr NativeFunction DimensionText = ReadProperty<model::LinearDimension, &model::LinearDimension::GetText>;
Value SetDimensionText(Call& call);
Value SectionPoint(Call& call);
Value SectionNormal(Call& call);
inline constexpr NativeFunction SectionName = ReadProperty<model::SectionPlane, &model::SectionPlane::GetName>;
Value SetSectionName(Call& call);
inline constexpr NativeFunction SectionSymbol = ReadProperty<model::SectionPlane, &model::SectionPlane::GetSymbol>;
Value SetSectionSymbol(Call& call);
inline constexpr NativeFunction SectionActive = ReadProperty<model::SectionPlane, &model::SectionPlane::IsActive>;
Value SetSectionActive(Call& call);
Value ReverseSection(Call& call);
Value ContextActiveSection(Call& call);

}  // namespace scripting::detail
