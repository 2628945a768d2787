// The natives that add guides, texts, linear dimensions and section planes to a context.
#include "engine/AnnotationCreationNatives.h"

#include <string>
#include <utility>

#include "engine/KernelResult.h"
#include "model/TextStyle.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// New labels are dark grey in the default face, 14 pixels high.
model::TextStyle DefaultTextStyle() {
  model::TextStyle style;
  style.size = 14.0;
  style.color = {0.12f, 0.12f, 0.12f, 1.0f};
  return style;
}

}  // namespace

Value AddGuide(Call& call) {
  // The arguments are read inside the operation but before the context is asked to change, so a
  // refused argument throws before AddGuide runs.
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    // The direction is read before the position, so when both are bad the script sees the
    // direction's error.
    const cgmath::Vector3<double> direction = call.GetVector(2);
    const cgmath::Point3<double> position = call.GetPoint(1);
    return call.MakeEntity(Unwrap(context.AddGuide(operation, position, direction)));
  });
}

Value AddText(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    // Read from the last argument back to the first after the context: a bad leader is reported
    // ahead of a bad point, and that ahead of a label that is no string.
    const cgmath::Vector3<double> leader = call.GetVector(3);
    const cgmath::Point3<double> point = call.GetPoint(2);
    std::string label = call.GetString(1);
    return call.MakeEntity(Unwrap(context.AddText(operation, std::move(label), point, leader, DefaultTextStyle())));
  });
}

Value AddScreenText(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const double y = call.GetNumber(3);
    const double x = call.GetNumber(2);
    std::string label = call.GetString(1);
    // The position is a plain pair of numbers, x first, although y was read first.
    return call.MakeEntity(Unwrap(context.AddScreenText(operation, std::move(label), {x, y}, DefaultTextStyle())));
  });
}

Value AddLinearDimension(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    // The text comes first here, then offset, end and start, which fixes which error a call with
    // several bad arguments gets.
    std::string text = call.GetString(4);
    const cgmath::Vector3<double> offset = call.GetVector(3);
    const cgmath::Point3<double> end = call.GetPoint(2);
    const cgmath::Point3<double> start = call.GetPoint(1);
    return call.MakeEntity(Unwrap(context.AddLinearDimension(operation, start, end, offset, std::move(text))));
  });
}

Value AddSectionPlane(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const cgmath::Point3<double> point = call.GetPoint(1);
    const cgmath::Vector3<double> normal = call.GetVector(2);
    // Tests the squared length, so a tiny normal such as (1e-200, 0, 0) is refused too: its square
    // underflows to 0. The test stands before the two strings are read, so a zero normal is
    // reported ahead of a name or symbol that is no string.
    if (!(cgmath::Dot(normal, normal) > 0.0)) {
      throw ScriptException(ScriptException::kRangeError, "A section plane needs a nonzero normal");
    }
    // The symbol is read before the name, yet AddSectionPlane takes the name first; keep the two
    // apart when changing this.
    std::string symbol = call.GetString(4);
    std::string name = call.GetString(3);
    return call.MakeEntity(
        Unwrap(context.AddSectionPlane(operation, {point, normal}, std::move(name), std::move(symbol))));
  });
}

}  // namespace scripting::detail
