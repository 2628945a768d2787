// Building 3D text in a scratch model (outlines become faces, counters are opened, faces extruded and curved walls
// softened) and rebuilding a 3D-text definition of the document from such a build.
#include <algorithm>
#include <cmath>
#include <span>

#include "application/text3d/Text3d.h"
#include "detail/Text3dLettering.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/FaceInteriorPoint.h"
#include "model/Loop.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace application {
namespace {

using Point3 = cgmath::Point3<double>;
using ModelResult = std::expected<void, model::ModelError>;

// cos 0.6: side walls meeting at less than 0.6 radians belong to one curved surface.
constexpr double kSoftWallCosine = 0.8253356149096783;
// Largest dot product of a face normal and the extrusion direction that still counts as
// perpendicular; a test for exactly zero would miss walls whose normals carry rounding error.
constexpr double kWallTolerance = 1e-9;

document::DocumentError BuildFailure(std::string message) {
  return {document::DocumentError::kFailed, std::move(message)};
}

ModelResult AddClosedCurve(const model::Entities& root, const model::ModelOperation& operation,
                           const fonts::Contour& contour, bool upright) {
  std::vector<Point3> points;
  points.reserve(contour.size() + 1);
  for (const cgmath::Point2<double>& point : contour) points.push_back(detail::ToTextFrame(point, upright));
  // The first point is repeated at the end so that the curve closes, which it must do to bound a
  // face.
  points.push_back(points.front());
  auto added = root.AddCurve(operation, points, false, model::FaceFill{.fill = true});
  if (!added) return std::unexpected(added.error());
  return {};
}

// Even-odd crossings of a horizontal ray from the point.
bool Encloses(const fonts::Contour& contour, const cgmath::Point2<double>& point) {
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is tested too. An empty
  // contour never enters the loop and encloses nothing.
  for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
    const cgmath::Point2<double>& a = contour[i];
    const cgmath::Point2<double>& b = contour[j];
    // The first test passes only for edges with one end above the point and the other not, which
    // also rules out a division by zero on horizontal edges. For the square (0,0), (2,0), (2,2),
    // (0,2) and the point (1,1), the left edge crosses at x = 0 and is ignored, the right edge
    // crosses at x = 2 and flips the result once, so the point is inside.
    if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

// For an "O", a point in the ring is inside the outer contour and outside the hole, so it is
// filled; a point in the middle lies in the hole and is not.
bool Fills(const fonts::TextPolygon& polygon, const cgmath::Point2<double>& point) {
  return Encloses(polygon.outer, point) &&
         std::ranges::none_of(polygon.holes, [&](const fonts::Contour& hole) { return Encloses(hole, point); });
}

std::vector<Point3> LoopPositions(const model::Loop& loop) {
  std::vector<Point3> positions;
  // Taking just the start of each edge use lists every corner once, without repeating the first
  // point at the end.
  for (const model::EdgeUse& use : loop.GetEdgeUses()) positions.push_back(use.GetStart().GetPosition());
  return positions;
}

// Every closed curve became a face, holes included. A face whose inner point lies in no polygon's filled area fills
// a counter and goes; asking the polygons rather than matching vertex positions keeps counters open where letters
// overlap and their curves cross each other, and keeps islands inside counters.
ModelResult EraseCounterFaces(const model::Entities& root, const model::ModelOperation& operation,
                              std::span<const fonts::TextPolygon> polygons, bool upright) {
  // Faces are gathered first and erased in one call after the loop, so the model does not change
  // while its faces are being walked.
  std::vector<model::DrawingElement> counters;
  for (const model::Face& face : root.GetFaces()) {
    const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
    if (!normal) continue;
    std::vector<std::vector<Point3>> loops;
    for (const model::Loop& loop : face.GetLoops()) loops.push_back(LoopPositions(loop));
    const std::optional<Point3> inside = model::FaceInteriorPoint(loops, *normal);
    // A face without a normal or an inner point cannot be classified and is kept.
    if (!inside) continue;
    const cgmath::Point2<double> at = detail::ToTextPlane(*inside, upright);
    // One polygon that fills the point is enough to keep the face, so a hole of one letter stays
    // filled where another letter covers it.
    if (std::ranges::none_of(polygons, [&](const fonts::TextPolygon& polygon) { return Fills(polygon, at); })) {
      counters.push_back(face);
    }
  }
  if (counters.empty()) return {};
  return root.EraseElements(operation, counters);
}

// Each face grows towards +direction whichever way it happens to face.
ModelResult Extrude(const model::Entities& root, const model::ModelOperation& operation, double depth,
                    const cgmath::Vector3<double>& direction) {
  for (const model::Face& face : root.GetFaces()) {
    // Each extrusion changes the model, so a face is checked again just before its turn.
    if (!face.IsValid()) continue;
    const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
    if (!normal) continue;
    // The distance is measured along the face's own normal. With depth 3, a face looking against
    // the direction gets -3, which moves it the same way as a face looking along it with +3.
    const double distance = cgmath::Dot(*normal, direction) >= 0 ? depth : -depth;
    if (auto extruded = face.Extrude(operation, distance, {}); !extruded) return std::unexpected(extruded.error());
  }
  return {};
}

bool IsWall(const model::Face& face, const cgmath::Vector3<double>& direction) {
  const std::optional<cgmath::Vector3<double>> normal = face.GetNormal();
  return normal && std::abs(cgmath::Dot(*normal, direction)) <= kWallTolerance;
}

// Edges between side walls that meet at a shallow angle become soft and smooth, so curves read as one surface.
ModelResult SoftenCurvedWalls(const model::Entities& root, const model::ModelOperation& operation,
                              const cgmath::Vector3<double>& direction) {
  for (const model::Edge& edge : root.GetEdges()) {
    const std::vector<model::Face> faces = edge.GetFaces();
    // Only an edge shared by exactly two walls qualifies, so the rims where walls meet the front
    // or back stay hard.
    if (faces.size() != 2 || !IsWall(faces[0], direction) || !IsWall(faces[1], direction)) continue;
    // IsWall has already established that both normals exist. Walls 0.5 radians apart give about
    // 0.878 and are softened; walls at a right angle give 0 and keep a visible edge.
    if (cgmath::Dot(*faces[0].GetNormal(), *faces[1].GetNormal()) <= kSoftWallCosine) continue;
    if (auto soft = edge.SetSoft(operation, true); !soft) return soft;
    if (auto smooth = edge.SetSmooth(operation, true); !smooth) return smooth;
  }
  return {};
}

// Works wholly in a local scratch model, so a failure at any step leaves the document untouched;
// the document supplies just its length unit and the names already in use. The order matters: all
// curves go in first, counter faces are erased before extrusion so that they do not become solid,
// and softening comes last because the walls exist only after extrusion.
std::expected<model::EntitySnapshot, model::ModelError> BuildLettering(std::span<const fonts::TextPolygon> polygons,
                                                                       const Text3dParameters& parameters,
                                                                       const model::Model& document,
                                                                       bool as_component) {
  model::ModelBuilder builder(document.GetLengthUnit());
  std::expected<model::Model, model::ModelError> scratch = builder.Build();
  if (!scratch) return std::unexpected(scratch.error());
  auto operation = scratch->BeginOperation("3D Text");
  if (!operation) return std::unexpected(operation.error());
  const model::Entities root = scratch->GetRootEntities();
  for (const fonts::TextPolygon& polygon : polygons) {
    if (auto added = AddClosedCurve(root, *operation, polygon.outer, parameters.upright); !added) {
      return std::unexpected(added.error());
    }
    for (const fonts::Contour& hole : polygon.holes) {
      if (auto added = AddClosedCurve(root, *operation, hole, parameters.upright); !added) {
        return std::unexpected(added.error());
      }
    }
  }
  if (auto erased = EraseCounterFaces(root, *operation, polygons, parameters.upright); !erased) {
    return std::unexpected(erased.error());
  }
  // A depth of zero leaves flat faces, with no walls to soften.
  if (parameters.depth > 0) {
    const cgmath::Vector3<double> direction = detail::ExtrusionDirection(parameters.upright);
    if (auto extruded = Extrude(root, *operation, parameters.depth, direction); !extruded) {
      return std::unexpected(extruded.error());
    }
    if (auto softened = SoftenCurvedWalls(root, *operation, direction); !softened) {
      return std::unexpected(softened.error());
    }
  }
  std::vector<model::DrawingElement> elements = root.GetElements();
  if (as_component) {
    // The name is chosen against the document's definitions, not those of the scratch model,
    // because the document is where it has to be unique.
    auto instance = root.MakeComponent(*operation, elements, Unique3dTextName(document));
    if (!instance) return std::unexpected(instance.error());
    // Storing the settings on the new definition is what lets IsEditable3dText and
    // ReadText3dParameters recognise it later.
    if (auto stored =
            instance->GetDefinition().SetPluginData(*operation, kText3dDataKey, WriteText3dParameters(parameters));
        !stored) {
      return std::unexpected(stored.error());
    }
    // The loose elements now belong to the component, so the snapshot must hold the instance in
    // their place.
    elements = {*instance};
  }
  if (auto committed = operation->Commit(); !committed) return std::unexpected(committed.error());
  return model::EntitySnapshot::Capture(root, elements);
}

// Swaps the contents and keeps the definition itself. The settings are written in the same
// operation as the geometry, so the two cannot drift apart; a definition recognised only by its
// name also gains stored settings this way.
ModelResult ReplaceContents(const model::ModelOperation& operation, const model::ComponentDefinition& definition,
                            const model::EntitySnapshot& lettering, const Text3dParameters& parameters) {
  const model::Entities contents = definition.GetEntities();
  if (const std::vector<model::DrawingElement> old = contents.GetElements(); !old.empty()) {
    if (auto erased = contents.EraseElements(operation, old); !erased) return erased;
  }
  if (auto pasted = contents.PasteEntities(operation, lettering, {}); !pasted) return std::unexpected(pasted.error());
  return definition.SetPluginData(operation, kText3dDataKey, WriteText3dParameters(parameters));
}

}  // namespace

std::expected<model::EntitySnapshot, document::DocumentError> Build3dText(const Text3dParameters& parameters,
                                                                          const model::Model& document,
                                                                          bool as_component) {
  if (!detail::IsValidHeight(parameters.height))
    return std::unexpected(BuildFailure("3D text needs a height greater than zero"));
  if (!detail::IsValidDepth(parameters.depth))
    return std::unexpected(BuildFailure("3D text needs a depth of zero or more"));
  // Runs after the range checks because LetteringPolygons passes the height on unchecked.
  auto polygons = detail::LetteringPolygons(parameters);
  if (!polygons) return std::unexpected(polygons.error());
  // Text can be valid and still yield no outlines, for instance when it is empty, and there would
  // be nothing to build.
  if (polygons->empty()) return std::unexpected(BuildFailure("3D text needs at least one visible character"));
  auto lettering = BuildLettering(*polygons, parameters, document, as_component);
  if (!lettering) return std::unexpected(Text3dBuildError(lettering.error()));
  return std::move(*lettering);
}

std::expected<void, document::DocumentError> Edit3dText(model::Model& document,
                                                        const model::ComponentDefinition& definition,
                                                        const Text3dParameters& parameters) {
  // Validity is tested before the id is used. The definition found under that id must also equal
  // the one given, so a definition that the document does not hold is refused.
  const std::optional<model::ComponentDefinition> found =
      definition.IsValid() ? document.FindComponentDefinition(definition.GetId()) : std::nullopt;
  if (!found || !(*found == definition) || !IsEditable3dText(definition)) {
    return std::unexpected(BuildFailure("Select an editable 3D text component"));
  }
  // Built before the document's operation begins, so bad settings or a failed build leave nothing
  // to undo. Loose elements are requested because they go straight into the existing definition; a
  // component here would end up nested inside it.
  auto lettering = Build3dText(parameters, document, false);
  if (!lettering) return std::unexpected(lettering.error());
  auto operation = document.BeginOperation("Edit 3D Text");
  if (!operation) return std::unexpected(Text3dBuildError(operation.error()));
  if (auto replaced = ReplaceContents(*operation, definition, *lettering, parameters); !replaced) {
    // The old contents may already be erased at this point, so the operation is abandoned as a
    // whole rather than left half done.
    operation->Abort();
    return std::unexpected(Text3dBuildError(replaced.error()));
  }
  if (auto committed = operation->Commit(); !committed) {
    operation->Abort();
    return std::unexpected(Text3dBuildError(committed.error()));
  }
  return {};
}

}  // namespace application
