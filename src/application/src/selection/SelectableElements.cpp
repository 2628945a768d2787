// Collecting the elements Select All and Invert Selection put into the selection.
#include "application/selection/SelectableElements.h"

#include <algorithm>

#include "model/Guide.h"
#include "model/LinearDimension.h"
#include "model/SectionPlane.h"
#include "model/Text.h"

namespace application {

// Gathers a context's drawing elements together with its annotations, which the entity collection
// hands out through separate getters. One function keeps only what is visible and takes guides on
// request; the other takes everything, hidden or not.
std::vector<model::DrawingElement> CollectSelectable(const model::Entities& context, bool guides_shown) {
  std::vector<model::DrawingElement> elements = context.GetElements();
  const auto append = [&](const auto& handles) { elements.insert(elements.end(), handles.begin(), handles.end()); };
  append(context.GetTexts());
  append(context.GetDimensions());
  append(context.GetSectionPlanes());
  if (guides_shown) append(context.GetGuides());
  // Runs after all kinds are appended, so hidden texts, dimensions, section planes and guides are
  // dropped as well.
  std::erase_if(elements, [](const model::DrawingElement& element) { return !element.IsVisible(); });
  return elements;
}

std::vector<model::DrawingElement> CollectContents(const model::Entities& context) {
  std::vector<model::DrawingElement> elements = context.GetElements();
  const auto append = [&](const auto& handles) { elements.insert(elements.end(), handles.begin(), handles.end()); };
  append(context.GetGuides());
  append(context.GetTexts());
  append(context.GetDimensions());
  append(context.GetSectionPlanes());
  return elements;
}

}  // namespace application
