// What the Properties panel shows about the selection of the active editing context: a heading, the shared layer,
// edge flags, text style, the selection's size, its material and the details of a single element or a whole
// curve. Lengths, areas and sizes are text in the model's units, measured in world units under the context's
// placement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/presentation/SolidPresentation.h"
#include "model/Color.h"
#include "model/ComponentDefinition.h"
#include "model/DrawingElement.h"
#include "model/Text.h"

namespace model {
class Model;
}  // namespace model

namespace tools {
class Selection;
}  // namespace tools

namespace application {

struct PropertiesPresentation {
  enum class FlagState : int32_t { kNone = 0, kAll = 1, kSome = 2 };
  struct EdgeFlags {
    FlagState soft = FlagState::kNone;
    FlagState smooth = FlagState::kNone;
  };
  // Size and colour are the first text's; only the fonts are compared.
  struct TextSummary {
    std::vector<model::Text> texts;
    std::string font;
    bool mixed_fonts = false;
    double size = 0;
    model::Color color;
  };
  struct BoxSize {
    std::string width;
    std::string depth;
    std::string height;
  };
  struct MaterialSummary {
    std::string name;
    model::Color color;
    bool mixed = false;
  };

  struct EdgeDetails {
    std::string length;
  };
  struct CurveDetails {
    std::string length;
    uint64_t segments = 0;
  };
  struct FaceDetails {
    std::string area;
  };
  struct GuideDetails {
    bool is_point = false;
  };
  struct TextDetails {
    model::Text text;
    std::string label;
    bool screen = false;
  };
  struct DimensionDetails {
    model::DrawingElement dimension;
    std::string length;
    std::string text;
  };
  struct SectionPlaneDetails {
    model::DrawingElement section_plane;
    std::string name;
    std::string symbol;
    bool active = false;
  };
  struct GroupDetails {
    model::DrawingElement group;
    std::string name;
    // "—" for an unnamed definition.
    std::string definition_name;
    SolidPresentation solid;
  };
  struct InstanceDetails {
    model::DrawingElement instance;
    std::string name;
    model::ComponentDefinition definition;
    std::string definition_name;
    bool facing_camera = false;
    SolidPresentation solid;
  };
  // The panel switches on the index: keep the order.
  using Details = std::variant<std::monostate, EdgeDetails, CurveDetails, FaceDetails, GuideDetails, TextDetails,
                               DimensionDetails, SectionPlaneDetails, GroupDetails, InstanceDetails>;

  uint64_t count = 0;
  std::string title;
  // 1-based in the layer list, 0 for no layer; absent when the elements disagree or the selection is empty.
  std::optional<uint64_t> layer_position;
  // Present only when every element is an edge.
  std::optional<EdgeFlags> edge_flags;
  Details details;
  // Present only when every element is a text.
  std::optional<TextSummary> text_style;
  std::optional<BoxSize> dimensions;
  bool single_component_instance = false;
  std::optional<MaterialSummary> material;
};

// Elements that no longer resolve count towards the heading and nothing else.
PropertiesPresentation DescribeSelection(const model::Model& model, const tools::Selection& selection);

}  // namespace application
