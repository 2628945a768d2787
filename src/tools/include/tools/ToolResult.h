// What a tool event leaves behind: whether the tool used it, the model change it committed, what its point snapped
// to, a request for the session and the tool to select next; or the error that stopped it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/Material.h"
#include "model/ModelChangeSet.h"
#include "model/TextureTransforms.h"
#include "tools/ToolError.h"
#include "tools/ToolKind.h"

namespace tools {

// The inference type codes of the tool's input point, in the point's order, and where it lies in the world.
struct InferenceReport {
  std::vector<int32_t> types;
  cgmath::Point3<double> position;
};

// A plain click of the select tool: the session counts clicks on the same element to enter or leave contexts.
struct ContextNavigationRequest {
  // The first element the click selected; empty when it hit none.
  std::optional<model::DrawingElement> element;
  cgmath::Point2<float> position;
  // The click hit a plugin item, so no geometry was picked.
  bool plugin_item_hit = false;
};

// A material taken from a face, for the session's paint settings.
struct MaterialPick {
  // Empty when the face shows the default material.
  std::optional<model::Material> material;
  // How the texture lay on the picked face, in world terms; only for a textured material of the face's own.
  std::optional<model::TextureSample> sample;
};

using ToolRequest = std::variant<std::monostate, ContextNavigationRequest, MaterialPick>;

struct ToolEffect {
  // The unconsumed effect: every field empty or false.
  ToolEffect() = default;
  explicit ToolEffect(bool consumed_event, std::optional<model::ModelChangeSet> committed = std::nullopt,
                      std::optional<InferenceReport> snapped = std::nullopt);

  // A consumed press captures the pointer; an unconsumed wheel step or key is left to the session.
  bool consumed = false;
  std::optional<model::ModelChangeSet> changes;
  std::optional<InferenceReport> inference;
  ToolRequest request;
  std::optional<ToolKind> next_tool;
};

using ToolResult = std::expected<ToolEffect, ToolError>;
using ToolVoidResult = std::expected<void, ToolError>;

// A consumed effect without changes, inference, request or next tool.
ToolResult Consumed();
// What an event the tool does not use returns.
ToolResult Unconsumed();

}  // namespace tools
