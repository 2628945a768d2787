// Tests that the hull points kept per drawing context survive rebuilds that leave their vertices and placements
// alone, and are redone, up through every context that places them, when those change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "EditTestSupport.h"

namespace model::test {
namespace {

using Box = cgmath::BBox3<double>;

// A computed hull never repeats a point, so a repeat planted into a kept hull shows that it was not redone; a
// repeat leaves every box the hull bounds as it was.
void PlantRepeat(std::optional<std::vector<Point3>>& hull) {
  ASSERT_TRUE(hull.has_value() && !hull->empty());
  hull->push_back(hull->front());
}

bool HasRepeat(const std::optional<std::vector<Point3>>& hull) {
  if (!hull) return false;
  for (size_t i = 0; i < hull->size(); ++i) {
    if (std::find(hull->begin() + static_cast<ptrdiff_t>(i) + 1, hull->end(), (*hull)[i]) != hull->end()) return true;
  }
  return false;
}

// The root places `outer` moved by (10, 0, 0); `outer` places `part`, a triangle, moved by (0, 0, 5).
struct NestedTriangle {
  Model model;
  uint64_t part = 0;
  uint64_t outer = 0;
  std::vector<EntityId> triangle;  // vertices, then edges
  EntityId instance;               // of `part`, in `outer`

  detail::ModelState& State() { return *model.GetState(); }
  bool KeepsPlantedRepeat(uint64_t context) { return HasRepeat(State().context_derived[context].hull); }
  void PlantRepeats() {
    for (const uint64_t context : {part, outer}) PlantRepeat(State().context_derived[context].hull);
  }
};

NestedTriangle MakeNestedTriangle() {
  NestedTriangle m;
  CommitEdit(m.model, "Build", [&](MutationWriter& writer) {
    m.part = writer.AddContext();
    m.triangle = WriteTriangle(writer, m.part);
    m.outer = writer.AddContext();
    detail::ContainerRecord instance;
    instance.definition = WriteDefinition(writer, m.part);
    instance.transformation = cgmath::Affine3<double>::Translation({0, 0, 5});
    m.instance = WriteContainer(writer, EntityType::kComponentInstance, std::move(instance), m.outer);
    detail::ContainerRecord group;
    group.definition = WriteDefinition(writer, m.outer);
    group.transformation = cgmath::Affine3<double>::Translation({10, 0, 0});
    WriteContainer(writer, EntityType::kGroup, std::move(group));
  });
  m.PlantRepeats();
  return m;
}

TEST(HullReuseTest, HullsAreRedoneExactlyWhenWhatTheyHoldChanges) {
  struct Case {
    const char* name;
    std::function<void(NestedTriangle&)> edit;
    bool part_kept;
    bool outer_kept;
    Box root_bounds;  // after the edit
  };
  const Case cases[] = {
      {"an edge of the part turns soft",
       [](NestedTriangle& m) {
         CommitEdit(m.model, "Soften", [&](MutationWriter& writer) {
           writer.Edit(m.triangle[3]).payload.Get<detail::EdgeRecord>().soft = true;
         });
       },
       true, true, Box{{10, 0, 5}, {11, 1, 5}}},
      {"a vertex of the part moves",
       [](NestedTriangle& m) {
         CommitEdit(m.model, "Move", [&](MutationWriter& writer) {
           writer.Edit(m.triangle[1]).payload.Get<detail::VertexRecord>().position = {3, 0, 0};
         });
       },
       false, false, Box{{10, 0, 5}, {13, 1, 5}}},
      {"a vertex joins the part",
       [](NestedTriangle& m) {
         CommitEdit(m.model, "Add", [&](MutationWriter& writer) { WriteVertex(writer, {0, 0, -1}, m.part); });
       },
       false, false, Box{{10, 0, 4}, {11, 1, 5}}},
      {"the part's placement moves",
       [](NestedTriangle& m) {
         CommitEdit(m.model, "Place", [&](MutationWriter& writer) {
           writer.Edit(m.instance).payload.Get<detail::ContainerRecord>().transformation =
               cgmath::Affine3<double>::Translation({0, 0, 7});
         });
       },
       true, false, Box{{10, 0, 7}, {11, 1, 7}}},
      {"the vertex move is undone",
       [](NestedTriangle& m) {
         CommitEdit(m.model, "Move", [&](MutationWriter& writer) {
           writer.Edit(m.triangle[1]).payload.Get<detail::VertexRecord>().position = {3, 0, 0};
         });
         m.PlantRepeats();
         ASSERT_TRUE(m.model.Undo().has_value());
       },
       false, false, Box{{10, 0, 5}, {11, 1, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NestedTriangle m = MakeNestedTriangle();
    c.edit(m);
    EXPECT_EQ(m.KeepsPlantedRepeat(m.part), c.part_kept);
    EXPECT_EQ(m.KeepsPlantedRepeat(m.outer), c.outer_kept);
    EXPECT_EQ(m.State().context_derived[0].bounds, c.root_bounds);
  }
}

// Two groups place the same changed contents: the first to unite it computes its hull again, and the second must
// still see that it changed.
TEST(HullReuseTest, EveryContextPlacingARedoneHullRedoesItsOwn) {
  Model model;
  std::vector<EntityId> triangle;
  std::vector<uint64_t> holders;
  CommitEdit(model, "Build", [&](MutationWriter& writer) {
    const uint64_t part = writer.AddContext();
    triangle = WriteTriangle(writer, part);
    const EntityId definition = WriteDefinition(writer, part);
    for (const double x : {10.0, 20.0}) {
      const uint64_t holder = writer.AddContext();
      detail::ContainerRecord instance;
      instance.definition = definition;
      WriteContainer(writer, EntityType::kComponentInstance, std::move(instance), holder);
      detail::ContainerRecord group;
      group.definition = WriteDefinition(writer, holder);
      group.transformation = cgmath::Affine3<double>::Translation({x, 0, 0});
      WriteContainer(writer, EntityType::kGroup, std::move(group));
      holders.push_back(holder);
    }
  });
  CommitEdit(model, "Move", [&](MutationWriter& writer) {
    writer.Edit(triangle[1]).payload.Get<detail::VertexRecord>().position = {3, 0, 0};
  });
  const detail::ModelState& state = *model.GetState();
  for (const uint64_t holder : holders) {
    const auto& hull = state.context_derived[holder].hull;
    ASSERT_TRUE(hull.has_value());
    EXPECT_NE(std::ranges::find(*hull, Point3{3, 0, 0}), hull->end()) << "holder " << holder;
  }
  EXPECT_EQ(state.context_derived[0].bounds, (Box{{10, 0, 0}, {23, 1, 0}}));
}

}  // namespace
}  // namespace model::test
