// Tests of the closed-solid test, the sentences that name unusable solids and the enclosed volume.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SolidScenes.h"
#include "model/ComponentInstance.h"
#include "model/Solids.h"

namespace model {
namespace {

using test::Affine;
using test::P3;

// Runs IsClosedSolid, CheckSolidOperand and SolidVolume over tables whose rows point into one
// CheckScene. Each test constructs a scene of its own, so the handles in its rows refer to a model
// that lives as long as the test body. The scene keeps its handles as plain DrawingElement, and
// the function here turns one back into a Group, from its state and id, to reach the entities of
// its definition. CheckSolidOperand takes the element itself, since it must also judge a face and
// an empty handle.
Entities Contents(const DrawingElement& element) {
  return test::ContentsOf(Group(element.GetState(), element.GetId()));
}

// Groups of every kind a solid check meets, in one model.
struct CheckScene {
  CheckScene() {
    test::SolidSceneBuilder scene;
    ModelBuilder& b = scene.Builder();
    const Entities root = b.RootEntities();
    // Places a definition at the root under the identity, so its coordinates are the root's too.
    // With the default empty name, a reason sentence has to fall back on "a group".
    const auto group_of = [&](const ComponentDefinition& definition, std::string name = {}) {
      return b.AddGroup(root, std::move(name), definition, Affine(), std::nullopt, false);
    };

    box = scene.AddBox({0, 0, 0}, {2, 3, 4});
    scaled = scene.AddBox({0, 0, 0}, {2, 3, 4}, Affine::Scaling(2, 2, 2));
    // The factors multiply to -1, so a signed volume would come out as -24; the volume test
    // expects 24.
    mirrored = scene.AddBox({0, 0, 0}, {2, 3, 4}, Affine::Scaling(-1, 1, 1));
    hollow = scene.AddHollowBox({0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {3, 3, 3});

    const ComponentDefinition open_definition = b.AddComponentDefinition("");
    // The last argument leaves out the face at x = 1, so the four edges around the opening join
    // one face each.
    test::SolidShapes(b, open_definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1}, 5);
    open = group_of(open_definition, "Crate");

    const ComponentDefinition reversed_definition = b.AddComponentDefinition("");
    test::SolidShapes reversed_shapes(b, reversed_definition.GetEntities());
    // Leaves the same face out so that the next call can put it back reversed. Each edge then has
    // two faces again, but the four around x = 1 are run twice in the same direction, so counting
    // faces per edge would not catch it.
    reversed_shapes.AddBox({0, 0, 0}, {1, 1, 1}, 5);
    // The right face (x = 1) with its loop run the wrong way round.
    reversed_shapes.AddFace({{{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}});
    reversed_face = group_of(reversed_definition);

    const ComponentDefinition pair_definition = b.AddComponentDefinition("");
    test::SolidShapes pair_shapes(b, pair_definition.GetEntities());
    pair_shapes.AddBox({0, 0, 0}, {1, 1, 1});
    // Meets the first box only along the line x = 1, y = 1, where four faces come together: each
    // is a closed box alone, but that edge is used twice each way.
    pair_shapes.AddBox({1, 1, 0}, {2, 2, 1});
    sharing_edge = group_of(pair_definition);

    const ComponentDefinition apart_definition = b.AddComponentDefinition("");
    test::SolidShapes(b, apart_definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
    test::SolidShapes(b, apart_definition.GetEntities()).AddBox({3, 0, 0}, {5, 1, 1});
    apart = group_of(apart_definition);

    const ComponentDefinition guided_definition = b.AddComponentDefinition("");
    test::SolidShapes(b, guided_definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
    b.AddGuide(guided_definition.GetEntities(), {0.5, 0.5, 0.5}, {1, 0, 0}, false);
    guided = group_of(guided_definition);

    const ComponentDefinition empty_definition = b.AddComponentDefinition("");
    empty = group_of(empty_definition);

    const ComponentDefinition holder_definition = b.AddComponentDefinition("");
    // The holder gets no faces of its own, so both the "no faces" and the "holds a group" reason
    // could apply to it.
    b.AddGroup(holder_definition.GetEntities(), "", b.AddComponentDefinition(""), Affine(), std::nullopt, false);
    holds_group = group_of(holder_definition);

    const ComponentDefinition door = b.AddComponentDefinition("Door");
    test::SolidShapes(b, door.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
    const ComponentDefinition door_holder = b.AddComponentDefinition("");
    b.AddComponentInstance(door_holder.GetEntities(), "", door, Affine(), std::nullopt, false);
    holds_door = group_of(door_holder);

    const ComponentDefinition open_component = b.AddComponentDefinition("Shed");
    test::SolidShapes(b, open_component.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1}, 0);
    // The instance has no name of its own, so "Shed" in the expected reason can come only from its
    // definition.
    unnamed_instance = b.AddComponentInstance(root, "", open_component, Affine(), std::nullopt, false);

    // Everything must be added before this call; `model` is optional because it stays empty until
    // here.
    model.emplace(scene.Build());
    // Read after the build, through the handle `box` received while the scene was still being
    // built.
    loose_face = Contents(box).GetFaces().front();
  }

  std::optional<Model> model;
  DrawingElement box, scaled, mirrored, hollow, open, reversed_face, sharing_edge, apart, guided, empty, holds_group,
      holds_door, unnamed_instance, loose_face;
};

TEST(SolidChecksTest, ClosedSolidsUseEveryEdgeOnceEachWay) {
  const CheckScene s;
  struct Row {
    const char* name;
    DrawingElement group;
    bool closed;
  };
  const Row rows[] = {
      {"a box", s.box, true},
      {"a box with a cavity", s.hollow, true},
      {"two separate boxes", s.apart, true},
      {"a guide inside a box", s.guided, true},
      {"a box without a face", s.open, false},
      {"a box with one face reversed", s.reversed_face, false},
      {"two boxes sharing an edge", s.sharing_edge, false},
      {"no faces", s.empty, false},
      {"a nested group", s.holds_group, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsClosedSolid(Contents(row.group)), row.closed);
  }
}

TEST(SolidChecksTest, UnusableSolidsAreNamedInTheirReason) {
  const CheckScene s;
  struct Row {
    const char* name;
    DrawingElement element;
    std::optional<std::string> reason;
  };
  // Sentences are compared whole, and nullopt stands for a usable solid. The two nested rows also
  // fix the precedence: their groups have no faces, yet the reason must name what is nested.
  const Row rows[] = {
      {"a closed box", s.box, std::nullopt},
      {"a named open box", s.open, "\"Crate\" is not a closed solid; each of its edges must join exactly two faces"},
      {"an empty group", s.empty, "a group has no faces, so it is not a solid"},
      {"a nested unnamed group", s.holds_group,
       "a group holds a group inside it; a solid holds only faces and edges, so explode the group around it first"},
      {"a nested named component", s.holds_door,
       "a group holds \"Door\" inside it; a solid holds only faces and edges, so explode the group around \"Door\" "
       "first"},
      {"an instance named by its definition", s.unnamed_instance,
       "\"Shed\" is not a closed solid; each of its edges must join exactly two faces"},
      {"a face", s.loose_face, "solid tools work on solid groups or components"},
      {"a stale handle", DrawingElement(), "solid tools work on solid groups or components"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckSolidOperand(row.element), row.reason);
  }
}

TEST(SolidChecksTest, VolumeFollowsThePlacementAndSubtractsCavities) {
  const CheckScene s;
  struct Row {
    const char* name;
    DrawingElement group;
    std::optional<double> volume;
  };
  // Scaling by 2 on each axis multiplies 24 by 2 * 2 * 2, giving 192. The cavity's inward faces
  // take its 2 * 2 * 2 away from 4 * 4 * 4.
  const Row rows[] = {
      {"a 2 by 3 by 4 box", s.box, 24.0},
      {"scaled by 2", s.scaled, 192.0},
      {"mirrored", s.mirrored, 24.0},
      {"with a cavity", s.hollow, 64.0 - 8.0},
      {"two separate boxes", s.apart, 1.0 + 2.0},
      {"not closed", s.open, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Group group(row.group.GetState(), row.group.GetId());
    const std::optional<double> volume = SolidVolume(Contents(row.group), group.GetTransformation());
    // Must come before the comparison below, which reads both optionals after testing only
    // `volume`.
    ASSERT_EQ(volume.has_value(), row.volume.has_value());
    if (volume) {
      EXPECT_NEAR(*volume, *row.volume, 1e-9);
    }
  }
}

}  // namespace
}  // namespace model
