// Fixed-seed random sequences of everyday edits (drawing edges and polylines, moving vertices, push/pull, erasing,
// painting, copying, uniting boxes) beside rows of short edges, compared with the models saved beside this test:
// every record with its id, payload and positions in order, every context's member lists, and the derived bounds
// and hulls. A faster path through any of these edits must leave exactly the model the saved one shows.
// QUARVEL_WRITE_EDIT_GOLDEN=1 writes the saved models afresh instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "model/Color.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SolidBooleans.h"
#include "model/Vertex.h"

namespace model {
namespace edit_sequence_golden_test {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// Exact text of a double, so that positions and bounds compare bit for bit.
std::string Exact(double value) {
  // The %a format writes the value in hexadecimal without rounding: 0.1 gets the digits
  // 1.999999999999a and the exponent -4, and -0 reads differently from 0. The longest finite value
  // takes about 24 characters, well inside the buffer.
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::string Exact(const Point3& point) {
  return Exact(point.x) + " " + Exact(point.y) + " " + Exact(point.z);
}

// A missing box prints a word in place of numbers, so it cannot be mistaken for a box of zero size
// at the origin.
std::string Exact(const std::optional<cgmath::BBox3<double>>& box) {
  if (!box) return "none";
  return Exact(box->min) + " / " + Exact(box->max);
}

// The space goes before each id, so callers can append the list straight after a label, and an
// empty list adds nothing.
std::string Ids(std::span<const EntityId> ids) {
  std::string text;
  for (const EntityId id : ids) text += " " + std::to_string(id.GetValue());
  return text;
}

// A dash stands for no id, because 0 is an id that a record can have.
std::string Optional(detail::OptionalId id) {
  return id ? std::to_string(id->GetValue()) : "-";
}

// The record's type selects the payload type that is read, so each case has to name the record
// that belongs to its type. The ids of loops, uses and curve edges are written in stored order,
// which makes a mere reordering show up as a difference.
std::string PayloadText(const detail::EntityRecord& record) {
  const detail::EntityPayload& payload = record.payload;
  std::ostringstream out;
  switch (record.type) {
    case EntityType::kVertex:
      out << Exact(payload.Get<detail::VertexRecord>().position);
      break;
    case EntityType::kEdge: {
      // The flags come out as adjacent digits in the order soft, smooth, hidden: 010 is an edge
      // that is only smooth.
      const auto& edge = payload.Get<detail::EdgeRecord>();
      out << edge.start.GetValue() << " " << edge.end.GetValue() << " curve " << Optional(edge.curve) << " material "
          << Optional(edge.attributes->material) << " " << edge.soft << edge.smooth << edge.hidden;
      break;
    }
    case EntityType::kCurve:
      out << Ids(payload.Get<detail::CurveRecord>().edges);
      break;
    case EntityType::kEdgeUse: {
      const auto& use = payload.Get<detail::EdgeUseRecord>();
      out << use.edge.GetValue() << " " << use.reversed << " loop " << use.loop.GetValue() << " face "
          << use.face.GetValue();
      break;
    }
    case EntityType::kLoop: {
      const auto& loop = payload.Get<detail::LoopRecord>();
      out << Ids(loop.edge_uses) << " face " << loop.face.GetValue();
      break;
    }
    case EntityType::kFace: {
      const auto& face = payload.Get<detail::FaceRecord>();
      out << Ids(face.loops) << " material " << Optional(face.attributes->material) << " " << face.hidden;
      break;
    }
    case EntityType::kComponentDefinition:
      // Only the number of the context is written here; the members of a live context follow under
      // that number in ModelText.
      out << "context " << payload.Get<detail::ComponentDefinitionRecord>().context;
      break;
    case EntityType::kGroup:
    case EntityType::kComponentInstance: {
      // Groups and component instances share one record layout, so the type number written by
      // ModelText is what tells them apart.
      const auto& container = payload.Get<detail::ContainerRecord>();
      out << "definition " << container.definition.GetValue() << " at";
      for (const double value : container.transformation.ToArray()) out << " " << Exact(value);
      break;
    }
    case EntityType::kMaterial: {
      const Color color = payload.Get<detail::MaterialRecord>().color;
      out << Exact(color.red) << " " << Exact(color.green) << " " << Exact(color.blue) << " " << Exact(color.alpha);
      break;
    }
    // A record of another type still gets its line with id and type, but its payload is not part
    // of the comparison.
    default:
      out << "?";
  }
  return out.str();
}

// Every record in id order, then for each live context its member lists, its derived bounds and hull, and the box
// of each of its elements.
std::string ModelText(const Model& model) {
  const detail::ModelState& state = *model.GetState();
  std::ostringstream out;
  out << "records " << state.entities.Count() << "\n";
  // Ids run from 0 to the count without gaps, so the id serves as the index.
  for (uint64_t value = 0; value < state.entities.Count(); ++value) {
    const detail::EntityRecord& record = state.entities[EntityId(value)];
    out << value << " " << static_cast<int>(record.type);
    // A deleted record keeps its line but its payload is not read. An edit that creates and
    // deletes a different number of records therefore changes the text even when the visible
    // geometry is the same.
    if (record.deleted) {
      out << " deleted\n";
    } else {
      out << " " << PayloadText(record) << "\n";
    }
  }
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    const detail::ContextContents& contents = state.contexts[context];
    if (!contents.live) continue;
    out << "context " << context << "\n";
    // The lists are reached through a table of pointers to members, so a list added to that table
    // appears in the text, and the saved models then have to be written again.
    for (const detail::ContextListEntry& list : detail::kContextLists) {
      // Ids takes a span, which needs contiguous storage, so the members are copied into a vector
      // first.
      const std::vector<EntityId> members((contents.*list.member).begin(), (contents.*list.member).end());
      out << " list " << static_cast<int>(list.list) << ":" << Ids(members) << "\n";
    }
    // The derived data can have fewer entries than there are contexts; a context past its end gets
    // no bounds or hull lines.
    if (context < state.context_derived.size()) {
      const detail::ContextDerivedData& derived = state.context_derived[context];
      out << " bounds " << Exact(derived.bounds) << "\n geometry " << Exact(derived.geometry_bounds) << "\n placed "
          << Exact(derived.placed_bounds) << "\n hull";
      if (derived.hull) {
        for (const Point3& point : *derived.hull) out << " (" << Exact(point) << ")";
      } else {
        out << " none";
      }
      out << "\n";
    }
    for (const EntityId element : contents.elements) {
      out << " box " << element.GetValue() << " " << Exact(state.element_bounds.Bounds(state.entities, element))
          << "\n";
    }
  }
  return out.str();
}

// Rows of short loose edges a few centimetres apart, and beside them a square face split in two by its middle line.
Model RowsAndSquare() {
  ModelBuilder builder(4);
  const Entities root = builder.RootEntities();
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 4; ++i) {
      // Edges start at x = 0, 0.25, 0.5 and 0.75 and are 0.125 long, with rows at y = 2 and 2.125.
      // These fractions are exact in binary. Each edge gets two vertices of its own, so none of
      // the eight is connected to another.
      const double x = 0.25 * i;
      const double y = 2.0 + 0.125 * row;
      builder.AddEdge(root, builder.AddVertex(root, {x, y, 0}), builder.AddVertex(root, {x + 0.125, y, 0}),
                      std::nullopt, false, false, false);
    }
  }
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  Model model = std::move(*built);
  auto operation = model.BeginOperation("Square");
  // The first corner is repeated at the end to close the loop, which is what lets the fill make a
  // face.
  const Point3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  EXPECT_TRUE(model.GetRootEntities().AddEdges(*operation, corners, std::nullopt, FaceFill{.fill = true}));
  // The line ends inside the bottom and top sides and divides the square. Its edge then borders
  // two faces, so the erasing edit has such an edge to pick from the start.
  const Point3 middle[] = {{0.5, 0, 0}, {0.5, 1, 0}};
  EXPECT_TRUE(model.GetRootEntities().AddEdges(*operation, middle, std::nullopt, FaceFill{.fill = true}));
  EXPECT_TRUE(operation->Commit().has_value());
  return model;
}

// The edits draw their choices from the generator's raw output, which the standard fixes for every library.
class EditSequence {
 public:
  // The model is held by reference and has to outlive the sequence. The same seed and starting
  // model give the same picks.
  EditSequence(Model& model, uint32_t seed) : model_(model), random_(seed) {}

  // One edit in its own operation; a refused edit takes its operation back and is noted in the log.
  void Next(std::string& log) {
    // Unions make many records each, so they come rarely; erasing and copying come most often.
    constexpr uint32_t kKinds[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 6, 6, 6, 7};
    // The position in the table matters as well as the counts: reordering it maps the same draw to
    // another kind and changes the saved models. Kinds 4 and 6 have 3 chances in 16, kinds 5 and 7
    // have 1, and the others 2.
    const uint32_t kind = kKinds[Pick(16)];
    auto operation = model_.BeginOperation("Edit");
    ASSERT_TRUE(operation.has_value());
    const std::optional<std::string> refused = Edit(kind, *operation);
    // Aborting restores the model but not the generator: draws made by a refused edit stay used.
    // The reason goes into the log, so an edit that is newly refused, or refused with another
    // code, shows up in the comparison.
    if (refused) {
      operation->Abort();
      log += "edit " + std::to_string(kind) + " refused: " + *refused + "\n";
      return;
    }
    const auto committed = operation->Commit();
    ASSERT_TRUE(committed.has_value()) << committed.error().message;
    log += "edit " + std::to_string(kind) + "\n";
  }

 private:
  // Gives 0 to count - 1. A count of zero would divide by zero, which is why PickOf tests for an
  // empty list first.
  uint32_t Pick(uint32_t count) { return static_cast<uint32_t>(random_() % count); }
  // A point of the quarter-metre grid over the square and a little around it, in the ground plane.
  Point3 GridPoint() { return {0.25 * Pick(7) - 0.25, 0.25 * Pick(7) - 0.25, 0}; }

  template <typename T>
  std::optional<T> PickOf(const std::vector<T>& items) {
    // An empty list uses up no draw, so the picks that follow it are not shifted.
    if (items.empty()) return std::nullopt;
    return items[Pick(static_cast<uint32_t>(items.size()))];
  }

  // Turns a result into the convention of Edit: no text means the edit was done, and a text is the
  // reason it was refused.
  template <typename Result>
  static std::optional<std::string> Outcome(const Result& result) {
    if (result) return std::nullopt;
    return std::to_string(static_cast<int>(result.error().code));
  }

  std::optional<std::string> Edit(uint32_t kind, const ModelOperation& operation) {
    const Entities root = model_.GetRootEntities();
    switch (kind) {
      case 0: {
        // Two separate statements fix which point is drawn first. As arguments of one call they
        // could be evaluated in either order, and the picks would differ between compilers.
        const Point3 start = GridPoint();
        const Point3 end = GridPoint();
        if (start == end) return "same point";
        return Outcome(root.AddEdge(operation, start, end, std::nullopt, FaceFill{.fill = true}));
      }
      case 1: {
        std::vector<Point3> points;
        // The count is drawn once, before the points, and gives 2 to 5 of them. Points may repeat,
        // and a refusal by AddEdges is logged like any other.
        for (uint32_t i = 0, count = 2 + Pick(4); i < count; ++i) points.push_back(GridPoint());
        return Outcome(root.AddEdges(operation, points, std::nullopt, FaceFill{.fill = true}));
      }
      case 2: {
        std::vector<Vertex> vertices;
        std::vector<Vector3> offsets;
        // One to three vertices are moved, and the same one can be picked twice with two offsets.
        for (uint32_t i = 0, count = 1 + Pick(3); i < count; ++i) {
          const auto vertex = PickOf(root.GetVertices());
          if (!vertex) return "no vertex";
          vertices.push_back(*vertex);
          // Braced initialisers are evaluated from left to right, so x, y and z take their draws
          // in that order. The first two shift by -0.125, 0 or 0.125, and z stays or rises by
          // 0.125, which can take a vertex out of the plane of its face.
          offsets.push_back({0.125 * Pick(3) - 0.125, 0.125 * Pick(3) - 0.125, 0.125 * Pick(2)});
        }
        return Outcome(root.MoveVertices(operation, vertices, offsets));
      }
      case 3: {
        const auto face = PickOf(root.GetFaces());
        if (!face) return "no face";
        return Outcome(face->Extrude(operation, Pick(2) == 0 ? 0.25 : -0.125, cgmath::Affine3<double>()));
      }
      case 4: {
        // An edge between two faces when there is one, so that erasing it heals them and joins what it leaves.
        std::vector<Edge> between;
        for (const Edge& edge : root.GetEdges()) {
          if (edge.GetFaces().size() == 2) between.push_back(edge);
        }
        // Without an edge between two faces the pick falls back to all edges. Either way a
        // non-empty list costs one draw.
        const auto edge = PickOf(between.empty() ? root.GetEdges() : between);
        if (!edge) return "no edge";
        const Edge edges[] = {*edge};
        return Outcome(root.EraseEdges(operation, edges));
      }
      case 5: {
        const auto face = PickOf(root.GetFaces());
        if (!face) return "no face";
        const float shade = 0.125f * static_cast<float>(Pick(8));
        return Outcome(face->Paint(operation, Color{shade, 0.5f, 0.25f, 1.0f}));
      }
      case 6: {
        std::vector<DrawingElement> copied;
        // The two picks are independent, so the same edge can be in the list twice.
        for (uint32_t i = 0; i < 2; ++i) {
          const auto edge = PickOf(root.GetEdges());
          if (!edge) return "no edge";
          copied.push_back(*edge);
        }
        // Both shifts run from -0.5 to 0.5 in steps of 0.25. When both picks are 2 the offset is
        // zero and the copies land on their originals.
        const Vector3 offset{0.25 * Pick(5) - 0.5, 0.25 * Pick(5) - 0.5, 0};
        return Outcome(root.CopyEntities(operation, copied, cgmath::Affine3<double>::Translation(offset)));
      }
      default: {
        const Point3 corner{0.5 * Pick(4) - 1.0, 0.5 * Pick(4) - 1.0, 1.0 + 0.5 * Pick(2)};
        std::vector<DrawingElement> boxes;
        // The list is evaluated once, before the loop, so the height is drawn a single time. The
        // shift is less than the side of 0.5 along each axis, so the boxes always overlap, and a
        // height of 0 puts their tops and bottoms in common planes.
        for (const Vector3 shift : {Vector3{0, 0, 0}, Vector3{0.25, 0.125, 0.0625 * Pick(3)}}) {
          auto box = AddBox(operation, corner + shift, 0.5);
          // Returning the text makes Next abort the whole operation, which also takes back a first
          // box that was already added.
          if (!box) return box.error();
          boxes.push_back(*box);
        }
        return Outcome(UnionSolids(root, operation, boxes));
      }
    }
  }

  std::expected<Group, std::string> AddBox(const ModelOperation& operation, const Point3& corner, double side) {
    const auto group = model_.GetRootEntities().AddGroup(operation);
    if (!group) return std::unexpected("group refused");
    std::vector<Point3> points;
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5, binary
      // 101, is at (side, 0, side) from the given corner.
      points.push_back({corner.x + side * (i & 1), corner.y + side * ((i >> 1) & 1), corner.z + side * ((i >> 2) & 1)});
    }
    // The corners of each side run counterclockwise seen from outside. For the bottom, 0, 2, 3, 1
    // gives a normal that points down. Neighbouring sides therefore run along their shared edge in
    // opposite directions.
    const std::vector<std::vector<uint32_t>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<MeshPolygon> polygons;
    for (const auto& quad : quads) polygons.push_back(MeshPolygon{.indices = quad});
    // The mesh goes into the entities of the group's definition, not into the root, so the two
    // boxes stay separate until the union.
    if (!group->GetDefinition().GetEntities().AddMesh(operation, points, polygons, MeshSoftening{})) {
      return std::unexpected("box refused");
    }
    return *group;
  }

  Model& model_;
  std::mt19937 random_;
};

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty text, which the test reports as a missing saved
  // model.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first line where the two texts differ, with both versions of it.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected);
  std::istringstream b(actual);
  std::string line_a;
  std::string line_b;
  for (int line = 1;; ++line) {
    // Both texts are read in each round before anything is compared, which keeps them in step.
    // When one ends early, its side of the report shows <end>.
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "";
    if (!more_a || !more_b || line_a != line_b) {
      return "line " + std::to_string(line) + ":\n saved:  " + (more_a ? line_a : "<end>") +
             "\n now:    " + (more_b ? line_b : "<end>");
    }
  }
}

TEST(EditSequenceGoldenTest, RandomEditsLeaveTheSavedModels) {
  struct Case {
    uint32_t seed;
    int edits;
  };
  const Case cases[] = {{17, 12}, {30, 12}, {31, 12}, {34, 12}};
  // Only the presence of the variable counts, so setting it to 0 also writes.
  const bool write = std::getenv("QUARVEL_WRITE_EDIT_GOLDEN") != nullptr;
  for (const Case& c : cases) {
    const std::string path = std::string(QUARVEL_EDIT_GOLDEN_DIR) + "/seed-" + std::to_string(c.seed) + ".txt";
    SCOPED_TRACE(path);
    Model model = RowsAndSquare();
    EditSequence sequence(model, c.seed);
    std::string text;
    for (int i = 0; i < c.edits; ++i) {
      // A failed ASSERT inside Next only leaves Next. This wrapper passes it on and ends the test,
      // so a broken sequence is neither compared nor saved.
      ASSERT_NO_FATAL_FAILURE(sequence.Next(text));
    }
    // The log stands before the model, so the first difference reported is the earliest edit whose
    // outcome changed, if there is one, and not its later effect on the records.
    text += ModelText(model);
    if (write) {
      std::ofstream(path) << text;
      // Writing replaces the comparison for this seed, so such a run does not check the models it
      // saves.
      continue;
    }
    const std::string saved = ReadFile(path);
    ASSERT_FALSE(saved.empty()) << "no saved model";
    EXPECT_EQ(FirstDifference(saved, text), "");
  }
}

}  // namespace edit_sequence_golden_test
}  // namespace model
