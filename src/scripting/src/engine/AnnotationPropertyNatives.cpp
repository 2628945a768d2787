// The natives that read and change guides, texts, dimensions and section planes.
#include "engine/AnnotationPropertyNatives.h"

#include <array>
#include <optional>

#include "engine/KernelResult.h"
#include "engine/MaterialArguments.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {

// Each native here resolves its target from argument 0, then reads a property into a JavaScript
// value or changes the target. The changes run inside EditInOperation, pass the kernel's result
// through Unwrap and return an undefined Value, while the reads need no operation. A text's style
// is split over two reads, numbers and font, but is set in one call.
Value SetTextText(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Text text = call.GetText(0);
    Unwrap(text.SetText(operation, call.GetString(1)));
    return Value();
  });
}

// A text without a screen position gives null rather than an empty array, so the caller can tell
// the two kinds of text apart.
Value TextScreenPosition(Call& call) {
  const std::optional<cgmath::Point2<double>> position = call.GetText(0).GetScreenPosition();
  if (!position) return call.MakeNull();
  const std::array items = {call.MakeNumber(position->x), call.MakeNumber(position->y)};
  return call.MakeArray(items);
}

// The caller relies on the order size, red, green, blue, alpha. The font is left out, as it is a
// string among numbers; TextFont gives it.
Value TextStyle(Call& call) {
  const model::TextStyle style = call.GetText(0).GetStyle();
  const std::array items = {call.MakeNumber(style.size), call.MakeNumber(style.color.red),
                            call.MakeNumber(style.color.green), call.MakeNumber(style.color.blue),
                            call.MakeNumber(style.color.alpha)};
  return call.MakeArray(items);
}

Value TextFont(Call& call) {
  return call.MakeString(call.GetText(0).GetStyle().font);
}

Value SetTextStyle(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Text text = call.GetText(0);
    // Starts from a fresh style, not the text's current one, so a caller who wants to change only
    // the size must pass the present font and color back as well.
    model::TextStyle style;
    style.font = call.GetString(1);
    style.size = call.GetNumber(2);
    style.color = ReadColor(call, 3);
    // Checked before SetStyle, so a style out of range leaves the text as it was and reaches the
    // script as a RangeError.
    if (!style.IsValid()) {
      throw ScriptException(ScriptException::kRangeError,
                            "Text size must be from 4 to 400 pixels and its color opaque");
    }
    Unwrap(text.SetStyle(operation, std::move(style)));
    return Value();
  });
}

Value SetDimensionText(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::LinearDimension dimension = call.GetLinearDimension(0);
    Unwrap(dimension.SetText(operation, call.GetString(1)));
    return Value();
  });
}

Value SectionPoint(Call& call) {
  return call.MakePoint(call.GetSectionPlane(0).GetPlane().point);
}

// The normal is a vector, so this picks the vector overload of MakePoint; the script gets three
// plain numbers, as it does for the point.
Value SectionNormal(Call& call) {
  return call.MakePoint(call.GetSectionPlane(0).GetPlane().normal);
}

Value SetSectionName(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::SectionPlane plane = call.GetSectionPlane(0);
    Unwrap(plane.SetName(operation, call.GetString(1)));
    return Value();
  });
}

Value SetSectionSymbol(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::SectionPlane plane = call.GetSectionPlane(0);
    Unwrap(plane.SetSymbol(operation, call.GetString(1)));
    return Value();
  });
}

Value SetSectionActive(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::SectionPlane plane = call.GetSectionPlane(0);
    // GetBoolean doesn't convert: 1 or "true" from a script is a TypeError, not an activation.
    Unwrap(plane.SetActive(operation, call.GetBoolean(1)));
    return Value();
  });
}

Value ReverseSection(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    Unwrap(call.GetSectionPlane(0).Reverse(operation));
    return Value();
  });
}

Value ContextActiveSection(Call& call) {
  // The context may have no active plane, hence the optional maker instead of MakeEntity.
  return call.MakeOptionalEntity(call.GetContext(0).GetActiveSectionPlane());
}

}  // namespace scripting::detail
