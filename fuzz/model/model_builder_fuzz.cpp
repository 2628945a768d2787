// File readers drive the model builder from untrusted files: every sequence of steps must end in a model or a
// ModelError. The input is a small program of builder steps: an op byte and its operands, then the next op; when
// the bytes run out the program ends with Build, and a built model is walked through its queries.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "model/ElementCursor.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Operands come from the input.
class ByteReader : public fuzzing::FuzzInput {
 public:
  using FuzzInput::FuzzInput;

  int32_t Int16() { return static_cast<int16_t>(Bits<uint16_t>()); }

  // Below 0x80 an entry of the table of awkward values, up to 0xfe a small integer (-64 to 62), and 0xff the
  // next eight bytes as the bits of a double.
  double Number() {
    const uint8_t selector = Byte();
    if (const std::optional<double> listed = Listed(selector)) return *listed;
    return std::bit_cast<double>(Bits<uint64_t>());
  }
  // The same for a float, whose raw bits are four bytes: a double out of a float's range would not convert.
  float Channel() {
    const uint8_t selector = Byte();
    if (const std::optional<double> listed = Listed(selector)) return static_cast<float>(*listed);
    return std::bit_cast<float>(Bits<uint32_t>());
  }
  // Braced lists evaluate left to right, so the coordinates are read in order.
  Point NextPoint() { return {Number(), Number(), Number()}; }
  Vector NextVector() { return {Number(), Number(), Number()}; }
  model::Color NextColor() { return {Channel(), Channel(), Channel(), Channel()}; }

  // Up to 16 bytes of any value.
  std::string Text() {
    std::string text(Below(17), '\0');
    for (char& c : text) c = static_cast<char>(Byte());
    return text;
  }
  // Up to 255 bytes, possibly none.
  std::vector<uint8_t> Blob() {
    std::vector<uint8_t> blob(Byte());
    for (uint8_t& b : blob) b = Byte();
    return blob;
  }

  // One of `from` (the byte modulo its size), or nothing when it is empty.
  template <typename T>
  std::optional<T> Pick(const std::vector<T>& from) {
    const uint8_t choice = Byte();
    if (from.empty()) return std::nullopt;
    return from[choice % from.size()];
  }
  // Up to eight picks, repeats allowed.
  template <typename T>
  std::vector<T> PickSome(const std::vector<T>& from) {
    std::vector<T> picked;
    for (size_t count = Below(9); count > 0; --count) {
      if (std::optional<T> one = Pick(from)) picked.push_back(*one);
    }
    return picked;
  }
  template <typename T>
  std::optional<T> MaybePick(const std::vector<T>& from) {
    if (!Flag()) return std::nullopt;
    return Pick(from);
  }

 private:
  static std::optional<double> Listed(uint8_t selector) {
    static constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    static constexpr std::array<double, 16> kAwkward{0.0,   1.0,    -1.0,  0.5,     1e-9,      1e9,     kNan, kInfinity,
                                                     1.5e9, -1e100, 1e300, -1e-300, kDenormal, 1e9 + 1, 2.0,  -0.5};
    if (selector < 0x80) return kAwkward[selector % kAwkward.size()];
    if (selector < 0xff) return static_cast<double>(selector) - 0xc0;
    return std::nullopt;
  }
  template <typename Unsigned>
  Unsigned Bits() {
    Unsigned bits = 0;
    for (size_t shift = 0; shift < 8 * sizeof(Unsigned); shift += 8) bits |= static_cast<Unsigned>(Byte()) << shift;
    return bits;
  }
};

// The builder and every handle its steps returned, by kind, for later steps to name.
struct Session {
  explicit Session(model::ModelBuilder made) : builder(std::move(made)) { contexts.push_back(builder.RootEntities()); }

  model::ModelBuilder builder;
  std::vector<model::Entities> contexts;  // the root, then each definition's contents
  std::vector<model::Material> materials;
  std::vector<model::Layer> layers;
  std::vector<model::ComponentDefinition> definitions;
  std::vector<model::Vertex> vertices;
  std::vector<model::Edge> edges;
  std::vector<model::EdgeUse> edge_uses;
  std::vector<model::Loop> loops;
  std::vector<model::Entity> entities;  // every handle returned, whatever its kind
  bool built = false;

  template <typename Handle>
  Handle Keep(Handle handle) {
    entities.push_back(handle);
    return handle;
  }
};

// Reservation hints for a context's lists: small, like the counts a reader has in hand.
model::ContextCapacity NextCapacity(ByteReader& in) {
  return {in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte()};
}

cgmath::Affine3<double> NextTransform(ByteReader& in) {
  switch (in.Below(4)) {
    case 0:
      return {};
    case 1:
      return cgmath::Affine3<double>::Translation(in.NextVector());
    case 2:
      return cgmath::Affine3<double>::Scaling(in.Number(), in.Number(), in.Number());
    default: {
      std::array<double, 12> values{};
      for (double& value : values) value = in.Number();
      return cgmath::Affine3<double>::FromArray(values);
    }
  }
}

std::optional<model::UvTransform> NextUvTransform(ByteReader& in) {
  if (!in.Flag()) return std::nullopt;
  model::UvTransform placement{};
  for (double& value : placement) value = in.Number();
  return placement;
}

std::vector<model::EntityId> NextIds(ByteReader& in) {
  std::vector<model::EntityId> ids(in.Below(4));
  for (model::EntityId& id : ids) id = model::EntityId(in.Byte());
  return ids;
}

// Model-wide settings.

void SetUnits(Session& s, ByteReader& in) {
  const units::UnitSettings units{in.Byte(), in.Byte(), in.Flag()};
  (void)s.builder.SetUnitSettings(units);
}

void SetScenes(Session& s, ByteReader& in) {
  std::vector<model::Scene> scenes(in.Below(4));
  for (model::Scene& scene : scenes) {
    scene.name = in.Text();
    scene.camera = {in.NextPoint(), in.NextPoint(), in.NextVector(), in.Flag(), in.Number()};
    if (in.Flag()) scene.hidden_layers = NextIds(in);
    if (in.Flag()) scene.sections = model::SceneSections{NextIds(in), in.Flag(), in.Flag(), in.Flag()};
  }
  (void)s.builder.SetScenes(std::move(scenes));
}

void SetSceneTransition(Session& s, ByteReader& in) {
  const model::SceneTransition transition{in.Byte(), in.Number(), in.Number()};
  (void)s.builder.SetSceneTransition(transition);
}

void SetSun(Session& s, ByteReader& in) {
  model::SunSettings sun;
  sun.shadows = in.Flag();
  sun.azimuth = in.Number();
  sun.elevation = in.Number();
  sun.real_sun = in.Flag();
  sun.latitude = in.Number();
  sun.longitude = in.Number();
  sun.location = in.Text();
  sun.time_zone = in.Text();
  sun.utc_offset = in.Number();
  sun.year = in.Int16();
  sun.month = static_cast<int8_t>(in.Byte());
  sun.day = static_cast<int8_t>(in.Byte());
  sun.hour = in.Number();
  (void)s.builder.SetSun(sun);
}

void SetDocumentPluginData(Session& s, ByteReader& in) {
  std::string plugin = in.Text();
  (void)s.builder.SetPluginData(std::move(plugin), in.Text());
}

// Any handle may be offered to any of the three entry points; only some kinds hold plugin data.
void SetEntityPluginData(Session& s, ByteReader& in) {
  const size_t entry = in.Below(3);
  const std::optional<model::Entity> entity = in.Pick(s.entities);
  std::string plugin = in.Text();
  std::string data = in.Text();
  if (!entity) return;
  switch (entry) {
    case 0:
      (void)s.builder.SetContainerPluginData(*entity, std::move(plugin), std::move(data));
      break;
    case 1:
      (void)s.builder.SetDefinitionPluginData(*entity, std::move(plugin), std::move(data));
      break;
    default:
      (void)s.builder.SetMaterialPluginData(*entity, std::move(plugin), std::move(data));
      break;
  }
}

// Materials, layers and definitions.

void AddMaterial(Session& s, ByteReader& in) {
  std::string name = in.Text();
  const model::Color color = in.NextColor();
  std::optional<model::ImageTexture> texture;
  if (in.Flag()) {
    std::vector<uint8_t> image = in.Blob();
    texture = model::ImageTexture{std::move(image), in.Number(), in.Number()};
  }
  s.materials.push_back(s.Keep(s.builder.AddMaterial(std::move(name), color, std::move(texture))));
}

void SetMaterialFinish(Session& s, ByteReader& in) {
  const std::optional<model::Material> material = in.Pick(s.materials);
  const double metallic = in.Number();
  const double roughness = in.Number();
  if (material) (void)s.builder.SetMaterialFinish(*material, metallic, roughness);
}

void SetMaterialMap(Session& s, ByteReader& in) {
  const std::optional<model::Material> material = in.Pick(s.materials);
  const uint32_t kind = in.Byte() % 6;  // two kinds past the last
  std::optional<std::vector<uint8_t>> image;
  if (in.Flag()) image = in.Blob();
  if (material) (void)s.builder.SetMaterialMap(*material, kind, std::move(image));
}

void AddLayer(Session& s, ByteReader& in) {
  std::string name = in.Text();
  const model::Color color = in.NextColor();
  s.layers.push_back(s.Keep(s.builder.AddLayer(std::move(name), color, in.Flag())));
}

void AddDefinition(Session& s, ByteReader& in) {
  std::string name = in.Text();
  s.definitions.push_back(s.Keep(s.builder.AddComponentDefinition(std::move(name), NextCapacity(in))));
  // Each definition appends the next drawing context.
  s.contexts.emplace_back(s.contexts.front().GetState(), s.contexts.size());
}

void SetFacingCamera(Session& s, ByteReader& in) {
  const std::optional<model::ComponentDefinition> definition = in.Pick(s.definitions);
  const bool facing = in.Flag();
  if (definition) s.builder.SetDefinitionFacingCamera(*definition, facing);
}

// Topology: vertices, edges, curves, edge uses, loops and faces, in any order and combination.

void AddVertex(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  s.vertices.push_back(s.Keep(s.builder.AddVertex(context, in.NextPoint())));
}

void AddEdge(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::optional<model::Vertex> start = in.Pick(s.vertices);
  const std::optional<model::Vertex> end = in.Pick(s.vertices);
  const std::optional<model::Material> material = in.MaybePick(s.materials);
  const bool soft = in.Flag();
  const bool smooth = in.Flag();
  const bool hidden = in.Flag();
  if (!start || !end) return;
  s.edges.push_back(s.Keep(s.builder.AddEdge(context, *start, *end, material, soft, smooth, hidden)));
}

void AddCurve(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::vector<model::Edge> edges = in.PickSome(s.edges);
  s.Keep(s.builder.AddCurve(context, edges));
}

void AddArcCurve(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::vector<model::Edge> edges = in.PickSome(s.edges);
  const Point center = in.NextPoint();
  const double radius = in.Number();
  const Vector normal = in.NextVector();
  const Vector x_axis = in.NextVector();
  const double start_angle = in.Number();
  const double end_angle = in.Number();
  s.Keep(s.builder.AddArcCurve(context, edges, center, radius, normal, x_axis, start_angle, end_angle, in.Flag()));
}

void AddEdgeUse(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::optional<model::Edge> edge = in.Pick(s.edges);
  const bool reversed = in.Flag();
  if (edge) s.edge_uses.push_back(s.Keep(s.builder.AddEdgeUse(context, *edge, reversed)));
}

void AddLoop(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::vector<model::EdgeUse> uses = in.PickSome(s.edge_uses);
  s.loops.push_back(s.Keep(s.builder.AddLoop(context, uses)));
}

void AddFace(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const std::vector<model::Loop> loops = in.PickSome(s.loops);
  const std::optional<model::Material> material = in.MaybePick(s.materials);
  const bool hidden = in.Flag();
  s.Keep(s.builder.AddFace(context, loops, material, hidden, NextUvTransform(in)));
}

// Edges, edge uses and the loop along a closed path through picked vertices: a face's worth of consistent
// topology from a few bytes.
void AddLoopThrough(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const size_t corners = 3 + in.Below(6);
  std::vector<model::Vertex> path;
  for (size_t i = 0; i < corners; ++i) {
    const std::optional<model::Vertex> corner = in.Pick(s.vertices);
    if (!corner) return;
    path.push_back(*corner);
  }
  const bool reversed = in.Flag();
  std::vector<model::EdgeUse> uses;
  for (size_t i = 0; i < path.size(); ++i) {
    const model::Vertex& from = path[i];
    const model::Vertex& to = path[(i + 1) % path.size()];
    const model::Edge edge = s.Keep(
        s.builder.AddEdge(context, reversed ? to : from, reversed ? from : to, std::nullopt, false, false, false));
    s.edges.push_back(edge);
    uses.push_back(s.Keep(s.builder.AddEdgeUse(context, edge, reversed)));
  }
  s.edge_uses.insert(s.edge_uses.end(), uses.begin(), uses.end());
  s.loops.push_back(s.Keep(s.builder.AddLoop(context, uses)));
}

// Containers: instances and groups of any definition, cycles included.

void AddContainer(Session& s, ByteReader& in) {
  const bool group = in.Flag();
  const model::Entities context = *in.Pick(s.contexts);
  std::string name = in.Text();
  const std::optional<model::ComponentDefinition> definition = in.Pick(s.definitions);
  const cgmath::Affine3<double> transform = NextTransform(in);
  const std::optional<model::Material> material = in.MaybePick(s.materials);
  const bool hidden = in.Flag();
  if (!definition) return;
  if (group) {
    s.Keep(s.builder.AddGroup(context, std::move(name), *definition, transform, material, hidden));
  } else {
    s.Keep(s.builder.AddComponentInstance(context, std::move(name), *definition, transform, material, hidden));
  }
}

// Guides and annotations.

void AddGuide(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const Point position = in.NextPoint();
  const Vector direction = in.NextVector();
  s.Keep(s.builder.AddGuide(context, position, direction, in.Flag()));
}

void AddText(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  std::string text = in.Text();
  const Point point = in.NextPoint();
  const Vector leader = in.NextVector();
  std::optional<cgmath::Point2<double>> screen_position;
  if (in.Flag()) screen_position = cgmath::Point2<double>{in.Number(), in.Number()};
  const bool hidden = in.Flag();
  model::TextStyle style{in.Text(), in.Number(), in.NextColor()};
  s.Keep(s.builder.AddText(context, std::move(text), point, leader, screen_position, hidden, std::move(style)));
}

void AddDimension(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const Point start = in.NextPoint();
  const Point end = in.NextPoint();
  const Vector offset = in.NextVector();
  std::string text = in.Text();
  s.Keep(s.builder.AddLinearDimension(context, start, end, offset, std::move(text), in.Flag()));
}

void AddSectionPlane(Session& s, ByteReader& in) {
  const model::Entities context = *in.Pick(s.contexts);
  const Point point = in.NextPoint();
  const Vector normal = in.NextVector();
  std::string name = in.Text();
  std::string symbol = in.Text();
  const bool active = in.Flag();
  s.Keep(s.builder.AddSectionPlane(context, point, normal, std::move(name), std::move(symbol), active, in.Flag()));
}

// Any handle as the element; a layer, or any handle at all, as the layer.
void SetElementLayer(Session& s, ByteReader& in) {
  const std::optional<model::Entity> element = in.Pick(s.entities);
  const std::optional<model::Entity> layer = in.Flag() ? in.Pick(s.entities) : in.Pick(s.layers);
  if (element && layer) (void)s.builder.SetElementLayer(*element, *layer);
}

// Finishing, and the walk over what was built.

void WalkFaces(const model::Entities& context) {
  for (const model::Face& face : context.GetFaces()) {
    for (const model::Loop& loop : face.GetLoops()) {
      (void)loop.GetArea({});
      for (const model::EdgeUse& use : loop.GetEdgeUses()) (void)use.GetEdge().GetFaces();
    }
    (void)face.GetArea(cgmath::Affine3<double>::Scaling(2, 2, 2));
    (void)face.LoopPolygons({});
    (void)face.GetColor();
    const model::Vertex corner = face.GetOuterLoop().GetEdgeUses().front().GetStart();
    (void)face.GetTextureCoordinates(corner.GetPosition());
    (void)face.GetReversedUvTransform();
  }
}

void WalkContext(const model::Entities& context) {
  for (const model::Vertex& vertex : context.GetVertices()) (void)vertex.GetEdges();
  for (const model::Edge& edge : context.GetEdges()) {
    (void)edge.GetLength({});
    if (const std::optional<model::Curve> curve = edge.GetCurve()) (void)curve->GetLength({});
    (void)edge.IsVisible();
  }
  WalkFaces(context);
  for (model::ElementCursor cursor = context.GetContainers(); !cursor.AtEnd(); cursor.Next()) {
    (void)cursor.Current().GetBounds();
  }
  for (const model::DrawingElement& element : context.GetElements()) (void)element.IsVisible();
  (void)context.GetGuides();
  (void)context.GetTexts();
  (void)context.GetDimensions();
  (void)context.GetSectionPlanes();
  (void)context.GetActiveSectionPlane();
  (void)context.GetBounds();
}

bool IsModelWide(model::EntityType type) {
  return type == model::EntityType::kMaterial || type == model::EntityType::kLayer ||
         type == model::EntityType::kComponentDefinition;
}

void Build(Session& s, ByteReader&) {
  std::expected<model::Model, model::ModelError> model = s.builder.Build();
  if (!model) return;
  s.built = true;
  // Every handle a step returned stays valid in the built model, and what a step put into a context is found in
  // that context alone.
  for (const model::Entity& entity : s.entities) {
    if (!entity.IsValid()) __builtin_trap();
    const auto holders =
        std::ranges::count_if(s.contexts, [&](const auto& context) { return context.Contains(entity); });
    if (holders != (IsModelWide(entity.GetType()) ? 0 : 1)) __builtin_trap();
  }
  // Nothing beyond the supported coordinate range gets into a built model.
  for (const model::Entities& context : s.contexts) {
    for (const model::Vertex& vertex : context.GetVertices()) {
      if (!model::IsInCoordinateRange(vertex.GetPosition())) __builtin_trap();
    }
  }
  for (const model::ComponentDefinition& definition : model->GetDefinitions()) {
    (void)definition.GetBounds();
    (void)definition.GetAllPluginData();
  }
  for (const model::Entities& context : s.contexts) WalkContext(context);
}

void NormalizeFaces(Session& s, ByteReader&) {
  (void)s.builder.NormalizeFaces();
}

using Op = void (*)(Session&, ByteReader&);

// The op byte modulo the table's size picks the step. Seeds depend on the order: add new ops at the end.
constexpr std::array<Op, 28> kOps{
    SetUnits,               // 0
    SetScenes,              // 1
    SetSceneTransition,     // 2
    SetSun,                 // 3
    SetDocumentPluginData,  // 4
    SetEntityPluginData,    // 5
    AddMaterial,            // 6
    SetMaterialFinish,      // 7
    SetMaterialMap,         // 8
    AddLayer,               // 9
    AddDefinition,          // 10
    SetFacingCamera,        // 11
    AddVertex,              // 12
    AddEdge,                // 13
    AddCurve,               // 14
    AddArcCurve,            // 15
    AddEdgeUse,             // 16
    AddLoop,                // 17
    AddFace,                // 18
    AddContainer,           // 19
    AddGuide,               // 20
    AddText,                // 21
    AddDimension,           // 22
    AddSectionPlane,        // 23
    SetElementLayer,        // 24
    NormalizeFaces,         // 25
    Build,                  // 26
    AddLoopThrough,         // 27
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(std::span(data, size));
  const uint32_t unit = in.Byte();
  const uint64_t definitions = in.Byte();
  const uint64_t materials = in.Byte();
  const uint64_t extra = in.Byte();
  Session session(model::ModelBuilder(unit, definitions, materials, extra, NextCapacity(in)));
  while (!in.AtEnd() && !session.built) kOps[in.Below(kOps.size())](session, in);
  // A successful Build leaves the builder empty: no step may follow it.
  if (!session.built) Build(session, in);
  return 0;
}
