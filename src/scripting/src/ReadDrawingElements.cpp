// Reading a native's argument as a list of live drawing elements.
#include "scripting/ReadDrawingElements.h"

#include "scripting/ScriptException.h"

namespace scripting {

std::vector<model::DrawingElement> ReadDrawingElements(const Call& call, size_t index) {
  std::vector<model::DrawingElement> elements;
  for (const model::Entity& entity : call.GetEntityList(index)) {
    const auto element = entity.AsDrawingElement();
    if (!element) throw ScriptException(ScriptException::kTypeError, "Expected drawing elements");
    elements.push_back(*element);
  }
  return elements;
}

}  // namespace scripting
