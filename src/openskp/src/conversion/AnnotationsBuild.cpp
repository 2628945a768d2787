// Section planes, texts and dimensions of one definition built into its drawing context.
#include <cmath>

#include "conversion/detail/GeometryBuild.h"
#include "foundation/text/Utf8.h"

namespace openskp {
namespace {

// Adds a definition's section planes, then its texts, then its dimensions to the builder, turning
// stored inches into metres on the way. PlaceText and PlaceDimension work out one item each
// without touching the builder; an item they return nothing for is skipped and counted through the
// context for ConvertSkpModel's warning. A layer that can't be assigned ends the run with its
// error.
const model::TextStyle kImportTextStyle{.font = "", .size = 14.0, .color = {0.12f, 0.12f, 0.12f, 1.0f}};
// The square of 1e-9 metres, compared with squared lengths so that no root is needed.
constexpr double kShortestDimensionSquared = 1e-18;

using V = cgmath::Vector3<double>;

V ToVector(const Vec3& v) {
  return {v[0], v[1], v[2]};
}
double Dot(const V& a, const V& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Cross(const V& a, const V& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V Scale(const V& a, double factor) {
  return {a.x * factor, a.y * factor, a.z * factor};
}
V Minus(const V& a, const V& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V Plus(const V& a, const V& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
double Length(const V& a) {
  return std::sqrt(Dot(a, a));
}
bool Finite(const V& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
bool Finite(const std::optional<Vec3>& a) {
  return a && Finite(ToVector(*a));
}
// A vector that can be divided by its length.
bool Usable(const V& a) {
  // Finite components aren't enough: 1e200 squared overflows to infinity, and 1e-200 squared
  // underflows to zero, which would make the later division one by zero.
  const double squared = Dot(a, a);
  return Finite(a) && squared > 0.0 && std::isfinite(std::sqrt(squared));
}
cgmath::Point3<double> AsPoint(const V& v) {
  return {v.x, v.y, v.z};
}

void AddSectionPlanes(SkpBuildContext& context, const SkpDefinition& definition, model::Entities target) {
  for (const RawSectionPlane& plane : definition.section_planes) {
    const V normal = ToVector(plane.normal);
    const double squared = Dot(normal, normal);
    if (!(squared > 0.0) || !std::isfinite(std::sqrt(squared)) || !std::isfinite(plane.distance)) continue;
    const double length = std::sqrt(squared);
    const V unit = Scale(normal, 1.0 / length);
    // The plane is normal · x + distance = 0, so the distance too must be divided by the normal's
    // length. Normal (0, 0, 2) with distance -20 gives a point 10 inches up the z axis.
    const V point = Scale(unit, -kMetresPerInch * plane.distance / length);
    context.builder.AddSectionPlane(target, AsPoint(point), unit, RepairUtf8(plane.name), RepairUtf8(plane.symbol),
                                    false, plane.hidden);
  }
}

struct TextPlacement {
  V point;
  V leader;
  std::optional<cgmath::Point2<double>> screen;
};

// Tries the placements in order: a finite screen position for kind 0, a leader from anchor to text
// point for other kinds, then a bare point, where the text point wins over the anchor. A kind 0
// text without a finite screen position falls through to the bare point.
std::optional<TextPlacement> PlaceText(const RawText& text) {
  if (text.label.empty()) return std::nullopt;
  if (text.kind == 0 && text.screen_position && std::isfinite((*text.screen_position)[0]) &&
      std::isfinite((*text.screen_position)[1])) {
    return TextPlacement{{}, {}, cgmath::Point2<double>{(*text.screen_position)[0], (*text.screen_position)[1]}};
  }
  const bool anchor = Finite(text.anchor_point), point = Finite(text.text_point);
  if (text.kind != 0 && anchor && point && text.show_leader) {
    const V from = Scale(ToVector(*text.anchor_point), kMetresPerInch);
    const V leader = Minus(Scale(ToVector(*text.text_point), kMetresPerInch), from);
    if (!Finite(leader)) return std::nullopt;
    return TextPlacement{from, leader, std::nullopt};
  }
  if (!anchor && !point) return std::nullopt;
  return TextPlacement{
      Scale(ToVector(point ? *text.text_point : *text.anchor_point), kMetresPerInch), {}, std::nullopt};
}

std::optional<ImportError> AddTexts(SkpBuildContext& context, const SkpDefinition& definition, model::Entities target) {
  for (const RawText& text : definition.texts) {
    const auto placement = PlaceText(text);
    if (!placement) {
      ++context.texts_without_position;
      continue;
    }
    const model::Text added =
        context.builder.AddText(target, RepairUtf8(text.label), AsPoint(placement->point), placement->leader,
                                placement->screen, text.hidden, kImportTextStyle);
    if (auto error = AssignSkpLayer(context.layers, added, text.layer)) return error;
  }
  return std::nullopt;
}

struct DimensionPlacement {
  V start;
  V end;
  V offset;
};

// May move the end so that start to end runs along the measured direction, and returns an offset
// at right angles to that line, or zero.
std::optional<DimensionPlacement> PlaceDimension(const RawDefinitionDimension& dimension, bool legacy_format) {
  if (!Finite(dimension.start) || !Finite(dimension.end)) return std::nullopt;
  const V start = Scale(ToVector(*dimension.start), kMetresPerInch);
  V end = Scale(ToVector(*dimension.end), kMetresPerInch);
  const std::optional<Vec3>& stored_direction = legacy_format ? dimension.vector_b : dimension.vector_a;
  std::optional<V> direction;
  if (stored_direction && Usable(ToVector(*stored_direction))) {
    const V d = ToVector(*stored_direction);
    direction = Scale(d, 1.0 / Length(d));
  }
  std::optional<V> offset_vector;
  if (Finite(dimension.offset_vector)) {
    const V p = Scale(ToVector(*dimension.offset_vector), kMetresPerInch);
    if (Usable(p)) offset_vector = p;
  }
  V offset{};
  if (offset_vector) {
    const V p = *offset_vector;
    const V w = direction ? Cross(Scale(p, 1.0 / Length(p)), *direction) : V{};
    // The length of w is the sine of the angle between p and the direction, so 0.5 asks for at
    // least 30 degrees between their lines. The end then moves onto the line through start along
    // w: with p along y, the direction along z and start at the origin, w runs along x and an end
    // of (3, 2, 0) becomes (3, 0, 0).
    if (Length(w) >= 0.5) {
      const V unit = Scale(w, 1.0 / Length(w));
      end = Plus(start, Scale(unit, Dot(Minus(end, start), unit)));
    } else {
      // Without a direction, or with one too nearly parallel to p, the end only loses its
      // component along p, which leaves start to end perpendicular to p.
      end = Minus(end, Scale(p, Dot(Minus(end, start), p) / Dot(p, p)));
    }
    const V d = Minus(end, start);
    // Checked after the move, which can bring the end onto the start; the next line divides by
    // this squared length.
    if (!Finite(d) || Dot(d, d) <= kShortestDimensionSquared) return std::nullopt;
    offset = Minus(p, Scale(d, Dot(p, d) / Dot(d, d)));
  } else {
    const V d = Minus(end, start);
    if (!Finite(d) || Dot(d, d) <= kShortestDimensionSquared) return std::nullopt;
    if (direction && std::isfinite(dimension.offset)) {
      const V v = Cross(*direction, Scale(d, 1.0 / Length(d)));
      // With the direction within 30 degrees of the measured line the offset stays zero, and the
      // dimension lies on its own points.
      if (Length(v) >= 0.5) offset = Scale(v, dimension.offset * kMetresPerInch / Length(v));
    }
  }
  if (!Finite(offset)) return std::nullopt;
  return DimensionPlacement{start, end, offset};
}

std::optional<ImportError> AddDimensions(SkpBuildContext& context, const SkpDefinition& definition,
                                         model::Entities target) {
  for (const RawDefinitionDimension& dimension : definition.dimensions) {
    const auto placement = PlaceDimension(dimension, context.legacy_format);
    if (!placement) {
      ++context.dimensions_without_position;
      continue;
    }
    const model::LinearDimension added =
        context.builder.AddLinearDimension(target, AsPoint(placement->start), AsPoint(placement->end),
                                           placement->offset, RepairUtf8(dimension.text), dimension.hidden);
    if (auto error = AssignSkpLayer(context.layers, added, dimension.layer)) return error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImportError> BuildSkpAnnotations(SkpBuildContext& context, const SkpDefinition& definition,
                                               model::Entities target) {
  AddSectionPlanes(context, definition, target);
  if (auto error = AddTexts(context, definition, target)) return error;
  return AddDimensions(context, definition, target);
}

}  // namespace openskp
