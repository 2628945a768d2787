// The handle of a text label: a leader text pinned to a point, or a screen text at a fixed place on the screen.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"
#include "model/TextStyle.h"

namespace model {

class ModelOperation;

// A leader text shows its label at the point plus the leader. A screen text holds a screen position (fractions of
// the view's width and height from its top-left corner), the origin as its point and a zero leader; the edits
// never turn one kind into the other.
class Text : public DrawingElement {
 public:
  Text(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kText) {}

  // Reads expect a live text.
  std::string GetText() const;
  cgmath::Point3<double> GetPoint() const;
  cgmath::Vector3<double> GetLeader() const;
  // Present exactly for a screen text.
  std::optional<cgmath::Point2<double>> GetScreenPosition() const;
  bool IsScreenText() const;
  TextStyle GetStyle() const;

  // Refuses an empty label.
  [[nodiscard]] std::expected<void, ModelError> SetText(const ModelOperation& operation, std::string text) const;
  // Only for a screen text; the position must be finite.
  [[nodiscard]] std::expected<void, ModelError> SetScreenPosition(const ModelOperation& operation,
                                                                  const cgmath::Point2<double>& position) const;
  // Refuses a style that TextStyle::IsValid refuses; the font is stored as given.
  [[nodiscard]] std::expected<void, ModelError> SetStyle(const ModelOperation& operation, TextStyle style) const;
};

}  // namespace model
