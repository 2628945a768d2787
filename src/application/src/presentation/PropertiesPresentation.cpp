// Describing the selection for Properties: heading, layer, edge flags, text style, size, material and details.
#include "application/presentation/PropertiesPresentation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/units/LengthFormat.h"
#include "model/ComponentInstance.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Layer.h"
#include "model/LinearDimension.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/SectionPlane.h"
#include "model/SolidMeasurements.h"
#include "tools/Selection.h"

namespace application {
namespace {

using Presentation = PropertiesPresentation;
using model::EntityType;

// Builds the record that Properties shows for the current selection. DescribeSelection fills what
// applies to any selection, then takes one of three ways: a curve, several elements, or a single
// element through DescribeSingle. Lengths, areas and boxes are measured through the transformation
// of the selection's context and formatted in the model's units. Fields that do not apply stay
// unset. Elements may be stale, so the helpers check validity before they read typed data.
constexpr model::Color kOpaqueBlack{0, 0, 0, 1};
constexpr model::Color kOpaqueWhite{1, 1, 1, 1};

struct KindNames {
  EntityType type;
  std::string_view singular;
  std::string_view plural;
};

constexpr std::array<KindNames, 8> kKindNames{{
    {EntityType::kEdge, "Edge", "Edges"},
    {EntityType::kFace, "Face", "Faces"},
    {EntityType::kComponentInstance, "Component Instance", "Component Instances"},
    {EntityType::kGroup, "Group", "Groups"},
    {EntityType::kGuide, "Guide", "Guides"},
    {EntityType::kText, "Text Label", "Text Labels"},
    {EntityType::kLinearDimension, "Dimension", "Dimensions"},
    {EntityType::kSectionPlane, "Section Plane", "Section Planes"},
}};

// A type outside the table still gets usable words, so a title can be made for any element.
KindNames NamesOf(EntityType type) {
  const auto found = std::ranges::find(kKindNames, type, &KindNames::type);
  return found != kKindNames.end() ? *found : KindNames{type, "Entity", "Entities"};
}

bool IsAnnotation(EntityType type) {
  return type == EntityType::kGuide || type == EntityType::kText || type == EntityType::kLinearDimension ||
         type == EntityType::kSectionPlane;
}

bool IsLive(const model::Entity& element, EntityType type) {
  return element.GetType() == type && element.IsValid();
}

// Rewraps the element's state and id in a typed handle without checking the type. Callers compare
// GetType first.
template <typename Handle>
Handle As(const model::Entity& element) {
  return Handle(element.GetState(), element.GetId());
}

std::string NameOrDash(std::string name) {
  return name.empty() ? "—" : std::move(name);
}

// Needs at least one element. A curve is named as a whole, however many edges it has; otherwise
// one face gives \"1 Face\", five faces \"5 Faces\", and three faces with two edges \"5
// Entities\".
std::string Title(std::span<const model::DrawingElement> elements, bool curve, bool one_kind) {
  if (curve) return "Curve";
  const KindNames names = NamesOf(elements.front().GetType());
  if (elements.size() == 1) return fmt::format("1 {}", names.singular);
  return fmt::format("{} {}", elements.size(), one_kind ? names.plural : std::string_view("Entities"));
}

// Stale elements have no layer to read: they are left out, so one erased element cannot end the process.
std::optional<uint64_t> LayerPosition(const model::Model& model, std::span<const model::DrawingElement> elements) {
  // The outer optional tells whether a live element has been seen, the inner one whether that
  // element has a layer. Both are needed, because having no layer is itself a value the elements
  // can share.
  std::optional<std::optional<model::Layer>> shared;
  for (const model::DrawingElement& element : elements) {
    if (!element.IsValid()) continue;
    std::optional<model::Layer> layer = element.GetLayer();
    if (!shared) {
      shared = std::move(layer);
    } else if (layer != *shared) {
      // Two live elements that differ, including one with a layer and one without, have no common
      // position.
      return std::nullopt;
    }
  }
  if (!shared) return std::nullopt;
  // Position 0 stands for no layer, so the model's layers count from 1: a layer at index 2 gives
  // 3.
  if (!*shared) return 0;
  const std::vector<model::Layer> layers = model.GetLayers();
  return static_cast<uint64_t>(std::ranges::find(layers, **shared) - layers.begin()) + 1;
}

// Compares how many elements carry a flag with how many there are: 0 of 4 is kNone, 2 of 4 kSome
// and 4 of 4 kAll.
Presentation::FlagState FlagOf(size_t count, size_t total) {
  if (count == 0) return Presentation::FlagState::kNone;
  return count == total ? Presentation::FlagState::kAll : Presentation::FlagState::kSome;
}

std::optional<Presentation::EdgeFlags> EdgeFlagsOf(std::span<const model::DrawingElement> elements) {
  size_t soft = 0;
  size_t smooth = 0;
  for (const model::DrawingElement& element : elements) {
    // One element that is not a live edge withdraws the flags for the whole selection, so a result
    // always covers every element.
    if (!IsLive(element, EntityType::kEdge)) return std::nullopt;
    const auto edge = As<model::Edge>(element);
    soft += edge.IsSoft() ? 1 : 0;
    smooth += edge.IsSmooth() ? 1 : 0;
  }
  return Presentation::EdgeFlags{FlagOf(soft, elements.size()), FlagOf(smooth, elements.size())};
}

std::optional<Presentation::TextSummary> TextStyleOf(std::span<const model::DrawingElement> elements) {
  Presentation::TextSummary summary;
  for (const model::DrawingElement& element : elements) {
    if (!IsLive(element, EntityType::kText)) return std::nullopt;
    summary.texts.push_back(As<model::Text>(element));
  }
  // front() is valid here: DescribeSelection returns early for an empty selection, and each
  // element that passed the loop added one text.
  model::TextStyle first = summary.texts.front().GetStyle();
  // Only fonts are compared; size and color are taken from the first text. The comparison has to
  // come before first.font is moved into the summary.
  summary.mixed_fonts = std::ranges::any_of(
      summary.texts | std::views::drop(1), [&](const model::Text& text) { return text.GetStyle().font != first.font; });
  summary.font = std::move(first.font);
  summary.size = first.size;
  summary.color = first.color;
  return summary;
}

// Stale elements, kinds without a material and unpainted elements all give an empty result, so
// they compare as equal to one another.
std::optional<model::Material> ElementMaterial(const model::Entity& element) {
  if (!element.IsValid()) return std::nullopt;
  switch (element.GetType()) {
    case EntityType::kEdge:
      return As<model::Edge>(element).GetMaterial();
    case EntityType::kFace:
      return As<model::Face>(element).GetMaterial();
    case EntityType::kGroup:
      return As<model::Group>(element).GetMaterial();
    case EntityType::kComponentInstance:
      return As<model::ComponentInstance>(element).GetMaterial();
    default:
      return std::nullopt;
  }
}

// Mixed is tested first, because the material passed in is then only that of the first element.
// The fallback color serves both the mixed and the unpainted case.
Presentation::MaterialSummary DescribeMaterial(const std::optional<model::Material>& material,
                                               const model::Color& fallback, bool mixed) {
  if (mixed) return {"Multiple Materials", fallback, true};
  if (material) return {NameOrDash(material->GetName()), material->GetColor(), false};
  return {"Default Material", fallback, false};
}

Presentation::MaterialSummary DescribeSelectionMaterial(std::span<const model::DrawingElement> elements,
                                                        const model::Color& fallback) {
  // Every other element is compared with the first, which is enough to find a difference. A
  // painted face beside an unpainted one already counts as mixed. The selection must not be empty.
  const std::optional<model::Material> first = ElementMaterial(elements.front());
  const bool mixed = std::ranges::any_of(elements | std::views::drop(1), [&](const model::DrawingElement& element) {
    return ElementMaterial(element) != first;
  });
  return DescribeMaterial(first, fallback, mixed);
}

std::optional<Presentation::BoxSize> DescribeDimensions(const std::optional<cgmath::Vector3<double>>& size,
                                                        const units::UnitSettings& units) {
  // With nothing measurable there is no size at all, rather than a size of zeros.
  if (!size) return std::nullopt;
  return Presentation::BoxSize{units::FormatLength(size->x, units), units::FormatLength(size->y, units),
                               units::FormatLength(size->z, units)};
}

// Details, size and material of a single live container, measured along its own axes at its placed scale.
template <typename Container>
void DescribeContainer(Presentation& record, const Container& container, const cgmath::Affine3<double>& to_world,
                       const units::UnitSettings& units) {
  const model::ComponentDefinition definition = container.GetDefinition();
  // The container's own transformation is combined with that of the context, so both the solid and
  // the box are measured at the scale at which the container is placed.
  const cgmath::Affine3<double> placed = to_world.Compose(container.GetTransformation());
  // This only stores what the measurement needs. The volume is computed when the description is
  // first read, so selecting a large container does not wait for it.
  SolidPresentation solid = DescribeSolid(definition, placed, units);
  // The details types differ in their fields, so the branch is chosen at compile time. A group
  // shows a dash for an unnamed definition, while an instance passes the definition's name on as
  // it is.
  if constexpr (std::is_same_v<Container, model::Group>) {
    record.details =
        Presentation::GroupDetails{container, container.GetName(), NameOrDash(definition.GetName()), std::move(solid)};
  } else {
    record.details = Presentation::InstanceDetails{
        container,       container.GetName(), definition, definition.GetName(), definition.IsFacingCamera(),
        std::move(solid)};
  }
  // The definition's own bounds are measured under the placed transformation, so the three sizes
  // follow the container's axes rather than those of the world.
  record.dimensions =
      DescribeDimensions(model::BoundingBoxDimensions(definition.GetEntities().GetBounds(), placed), units);
  record.material = DescribeMaterial(container.GetMaterial(), kOpaqueWhite, false);
}

void DescribeSingle(Presentation& record, const model::DrawingElement& element, const cgmath::Affine3<double>& to_world,
                    const units::UnitSettings& units) {
  // A stale element keeps its title and count from DescribeSelection but gets no details, because
  // the typed reads below need a live record.
  if (!element.IsValid()) return;
  // Written as a lambda so that bounds are computed only in the cases that show a size; guides,
  // texts, dimensions and section planes never call it.
  const auto own_size = [&] {
    const model::DrawingElement one[] = {element};
    return DescribeDimensions(model::BoundingBoxDimensions(model::ElementsBounds(one), to_world), units);
  };
  switch (element.GetType()) {
    case EntityType::kEdge:
      record.details =
          Presentation::EdgeDetails{units::FormatLength(As<model::Edge>(element).GetLength(to_world), units)};
      record.dimensions = own_size();
      return;
    case EntityType::kGuide:
      record.details = Presentation::GuideDetails{As<model::Guide>(element).IsPoint()};
      return;
    case EntityType::kText: {
      const auto text = As<model::Text>(element);
      record.details = Presentation::TextDetails{text, text.GetText(), text.IsScreenText()};
      return;
    }
    case EntityType::kLinearDimension: {
      const auto dimension = As<model::LinearDimension>(element);
      // Both ends are transformed before the distance is taken, so scaling in the context counts:
      // ends 2 apart inside a context scaled by 3 give 6.
      const double length =
          cgmath::Length(to_world.TransformPoint(dimension.GetEnd()) - to_world.TransformPoint(dimension.GetStart()));
      record.details =
          Presentation::DimensionDetails{dimension, units::FormatLength(length, units), dimension.GetText()};
      return;
    }
    case EntityType::kSectionPlane: {
      const auto plane = As<model::SectionPlane>(element);
      record.details = Presentation::SectionPlaneDetails{plane, plane.GetName(), plane.GetSymbol(), plane.IsActive()};
      return;
    }
    case EntityType::kFace: {
      const auto face = As<model::Face>(element);
      record.details = Presentation::FaceDetails{units::FormatArea(face.GetArea(to_world), units)};
      record.dimensions = own_size();
      record.material = DescribeMaterial(face.GetMaterial(), kOpaqueWhite, false);
      return;
    }
    case EntityType::kGroup:
      // Containers set details, dimensions and material together, so own_size is not used for
      // them.
      DescribeContainer(record, As<model::Group>(element), to_world, units);
      return;
    case EntityType::kComponentInstance:
      DescribeContainer(record, As<model::ComponentInstance>(element), to_world, units);
      return;
    default:
      record.dimensions = own_size();
      return;
  }
}

}  // namespace

PropertiesPresentation DescribeSelection(const model::Model& model, const tools::Selection& selection) {
  const std::vector<model::DrawingElement>& elements = selection.GetElements();
  Presentation record;
  record.count = elements.size();
  // The helpers below call front() on the elements, so an empty selection has to leave here, with
  // only its count set.
  if (elements.empty()) return record;

  const EntityType first_type = elements.front().GetType();
  const bool one_kind =
      std::ranges::all_of(elements, [&](const model::Entity& e) { return e.GetType() == first_type; });
  const std::optional<model::Curve> curve = selection.GetCurve();
  record.title = Title(elements, curve.has_value(), one_kind);
  record.layer_position = LayerPosition(model, elements);
  record.edge_flags = EdgeFlagsOf(elements);
  record.text_style = TextStyleOf(elements);

  const cgmath::Affine3<double> to_world = selection.GetContext().GetTransformation();
  const units::UnitSettings units = model.GetUnitSettings();
  // A curve is tested before the element count, because its edges would otherwise be described as
  // an ordinary multiple selection. It gets a total length instead of a box, and black as the
  // color of unpainted edges.
  if (curve) {
    record.details =
        Presentation::CurveDetails{units::FormatLength(curve->GetLength(to_world), units), elements.size()};
    record.material = DescribeSelectionMaterial(elements, kOpaqueBlack);
  } else if (elements.size() > 1) {
    std::vector<model::DrawingElement> measured;
    // Annotations are left out of the box, so a text label picked along with a face does not
    // enlarge the size shown for the face.
    std::ranges::copy_if(elements, std::back_inserter(measured),
                         [](const model::Entity& element) { return !IsAnnotation(element.GetType()); });
    record.dimensions =
        DescribeDimensions(model::BoundingBoxDimensions(model::ElementsBounds(measured), to_world), units);
    // The material is left out when all elements are of one annotation kind, such as three guides.
    if (!(one_kind && IsAnnotation(first_type))) record.material = DescribeSelectionMaterial(elements, kOpaqueWhite);
  } else {
    DescribeSingle(record, elements.front(), to_world, units);
    record.single_component_instance = first_type == EntityType::kComponentInstance;
  }
  return record;
}

}  // namespace application
