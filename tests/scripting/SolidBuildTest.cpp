// Groups and components made, exploded and purged; boxes, cylinders, cones and spheres; sweeps, fillets,
// chamfers and bevels, each checked on the model the operation leaves.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

// Drives the solid building calls with console steps and checks the geometry by counting faces and
// edges and by comparing areas and volumes. The steps of one test share their constants and the
// document, so their order matters, and kSolidStart has to come first wherever its helpers are
// used. Tests that try several cuts on one box undo each cut before the next. The last test
// instead expects each bad value to leave the saved project unchanged.
class SolidBuildTest : public testing::ModelEditFixture {};

// Helpers for the steps that follow; the closing `typeof outward` gives this step a fixed result
// to check. `outward` averages a face's corners and tests that the normal points away from
// `middle`, which settles the matter only for a convex shape with `middle` inside it, given in the
// group's own coordinates. `circles` counts faces bounded wholly by edges of a full circle, and
// `soft` counts edges that are both soft and smooth.
constexpr const char* kSolidStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => m.operation('Draw', body);\n"
    "const near = (a, b) => Math.abs(a - b) < 1e-9;\n"
    "const corners = (face) => face.outerLoop.edgeUses.map((use) => use.start.position);\n"
    "const centre = (points) => points.reduce((sum, p) => sum.add(new quarvel.Vector3d(...p)), "
    "new quarvel.Vector3d()).scale(1 / points.length);\n"
    "const outward = (box, middle) => box.entities.ofType('Face').every((f) => "
    "f.normal.dot(centre(corners(f)).subtract(middle)) > 0);\n"
    "const circles = (box) => box.entities.ofType('Face').filter((f) => "
    "f.outerLoop.edges.every((e) => e.curve?.type === 'ArcCurve' && e.curve.isCircle)).length;\n"
    "const soft = (box) => box.entities.ofType('Edge').filter((e) => e.soft && e.smooth).length;\n"
    "typeof outward";

TEST_F(SolidBuildTest, GroupsExplodeAndPurge) {
  // A triangle is three edges and a face, hence 4 entities in the group and 4 pieces after
  // exploding. Exploding deletes the group but leaves its definition behind unused, so the first
  // purge counts 1 definition and the second 0. Making a component of the face alone takes its
  // edges along too: the root goes from 4 entities to 1.
  const Step steps[] = {
      {kSolidStart, "\"function\"\n"},
      {"const empty = draw(() => ents.addGroup()); [empty.type, empty.entities.length, ents.length]",
       "[\"Group\", 0, 1]\n"},
      {"const face = draw(() => empty.entities.addFace([[0, 0, 0], [1, 0, 0], [1, 1, 0]])); "
       "[empty.entities.length, ents.length]",
       "[4, 1]\n"},
      {"draw(() => ents.explode([face]))", "TypeError: explode expects groups and component instances", true},
      {"const parts = draw(() => ents.explode([empty]));\n"
       "[parts.length, parts.filter((p) => p.type === 'Face').length, Object.isFrozen(parts), empty.isDeleted, "
       "ents.length]",
       "[4, 1, false, true, 4]\n"},
      {"JSON.stringify(draw(() => m.purgeUnused()))",
       "\"{\\\"definitions\\\":1,\\\"materials\\\":0,\\\"layers\\\":0}\"\n"},
      {"JSON.stringify(draw(() => m.purgeUnused()))",
       "\"{\\\"definitions\\\":0,\\\"materials\\\":0,\\\"layers\\\":0}\"\n"},
      {"const chair = draw(() => ents.addComponent(ents.ofType('Face'), 'Chair'));\n"
       "[chair.definition.name, chair.definition.entities.ofType('Face').length, ents.length]",
       "[\"Chair\", 1, 1]\n"},
      {"draw(() => ents.addComponent([]))", "ModelError: cannot contain an empty selection", true},
  };
  RunSteps(steps);
}

TEST_F(SolidBuildTest, SolidsAreClosedAndFaceOutward) {
  // Each shape's entities are in local coordinates, so `middle` ignores where the shape was
  // placed: the 4 by 3 by 2 box at x = 10 has its middle at (2, 1.5, 1). With 12 segments the
  // cylinder has 12 sides and 2 caps, 14 faces, and the cone 12 sides and 1 base, 13. In both, the
  // 12 soft edges are those between neighbouring sides. The sphere is centred on its local origin,
  // so its `middle` is the zero vector.
  const Step steps[] = {
      {kSolidStart, "\"function\"\n"},
      {"const box = draw(() => ents.addBox([10, 0, 0], 4, 3, 2));\n"
       "[box.type, box.entities.ofType('Face').length, String(box.transformation.origin), "
       "outward(box, new quarvel.Vector3d(2, 1.5, 1))]",
       "[\"Group\", 6, \"Point3d(10, 0, 0)\", true]\n"},
      // A container measures its definition's solid under its own transformation.
      {"[box.isSolid, Math.round(box.volume * 1e9) / 1e9]", "[true, 24]\n"},
      // On a vertical plane the base lies in x–z and the height runs along the normal.
      {"const wall = draw(() => ents.addBox([0, 0, 0], 1, 1, 1, { normal: [0, -1, 0] }));\n"
       "[String(wall.transformation.zAxis), String(wall.transformation.xAxis)]",
       "[\"Vector3d(0, -1, 0)\", \"Vector3d(1, 0, 0)\"]\n"},
      {"const can = draw(() => ents.addCylinder([0, 10, 0], 1, 2, { segments: 12 }));\n"
       "[can.entities.ofType('Face').length, circles(can), soft(can), outward(can, new quarvel.Vector3d(0, 0, 1))]",
       "[14, 2, 12, true]\n"},
      {"const cone = draw(() => ents.addCone([0, 20, 0], 1, 2, { segments: 12 }));\n"
       "const faces = cone.entities.ofType('Face'); const bases = faces.filter((f) => near(f.normal.z, -1));\n"
       "[faces.length, bases.length, bases[0].outerLoop.edges.length, "
       "cone.entities.vertices.some((v) => v.position.equals([0, 0, 0])), soft(cone)]",
       "[13, 1, 12, false, 12]\n"},
      {"const ball = draw(() => ents.addSphere([0, 30, 0], 1, { segments: 8 }));\n"
       "const edges = ball.entities.ofType('Edge');\n"
       "[edges.length > 0, soft(ball) === edges.length, outward(ball, new quarvel.Vector3d())]",
       "[true, true, true]\n"},
      {"draw(() => ents.addSphere([0, 0, 0], 1, { segments: 97 }))", "RangeError: segments must be between 3 and 96",
       true},
      {"draw(() => ents.addBox([0, 0, 0], 1, 0, 1))", "RangeError: depth must be positive", true},
  };
  RunSteps(steps);
}

TEST_F(SolidBuildTest, ASweptFaceIsReplacedBySurfaces) {
  // The first path is closed, so the four sides of the profile along 8 stretches give 32 faces and
  // no ends. `path[8] = path[0]` makes the closure exact, since the computed sine of a full turn
  // is not quite zero. The triangle on an open path of one stretch adds 3 sides and 2 ends, 32 + 5
  // = 37. A path of one point has no stretch to sweep along and is refused.
  const Step steps[] = {
      {kSolidStart, "\"function\"\n"},
      {"const profile = draw(() => ents.addFace([[1, 0, 0], [2, 0, 0], [2, 0, 1], [1, 0, 1]]));\n"
       "const path = [0, 1, 2, 3, 4, 5, 6, 7, 8].map((i) => [Math.cos(i * Math.PI / 4), Math.sin(i * Math.PI / 4), 0]);"
       "\npath[8] = path[0]; draw(() => profile.sweep(path)); [profile.isDeleted, ents.ofType('Face').length]",
       "[true, 32]\n"},
      {"const line = draw(() => ents.addFace([[5, 0, 0], [6, 0, 0], [6, 1, 0]]));\n"
       "draw(() => line.sweep([[5, 0, 0], [5, 0, 2]])); [line.isDeleted, ents.ofType('Face').length]",
       "[true, 37]\n"},
      {"const again = draw(() => ents.addFace([[10, 0, 0], [11, 0, 0], [11, 1, 0]])); "
       "draw(() => again.sweep([[10, 0, 0]]))",
       "ModelError:", true},
  };
  RunSteps(steps);
}

// Runs after kSolidStart, whose `draw` and `near` it uses. It picks the edge shared by the top and
// the front of a 4 by 3 by 2 box, which runs along x; the result confirms its length of 4 and the
// 6 faces that the later counts start from.
constexpr const char* kBoxWithEdge =
    "const box = draw(() => ents.addBox([0, 0, 0], 4, 3, 2)); const inside = box.entities;\n"
    "const top = inside.ofType('Face').find((f) => near(f.normal.z, 1));\n"
    "const front = inside.ofType('Face').find((f) => near(f.normal.y, -1));\n"
    "const shared = top.outerLoop.edges.find((e) => e.faces.includes(front));\n"
    "[shared.length, inside.ofType('Face').length]";

TEST_F(SolidBuildTest, FilletsChamfersAndBevelsCutAlongEdges) {
  // Every cut after the first begins with an undo, so each works on the sharp box again. A chamfer
  // of 0.5 adds one face, 6 + 1 = 7, which is 4 long and 0.5 times the square root of 2 wide, an
  // area of about 2.83. A fillet of 3 segments adds three faces, 6 + 3 = 9. With setbacks of 0.5
  // and 1 the strip is about 1.118 wide, and an angle of 45 degrees makes both setbacks equal, so
  // the chamfer's area returns.
  const Step steps[] = {
      {kSolidStart, "\"function\"\n"},
      {kBoxWithEdge, "[4, 6]\n"},
      {"draw(() => inside.chamfer([shared], 0.5)); const cut = inside.ofType('Face'); "
       "[cut.length, cut.some((f) => near(f.area, 4 * Math.SQRT2 * 0.5))]",
       "[7, true]\n"},
      {"m.undo(); draw(() => inside.fillet([shared], 0.5, { segments: 3 })); inside.ofType('Face').length", "9\n"},
      {"m.undo(); draw(() => inside.bevel([shared], top, 0.5, { secondDistance: 1 })); "
       "inside.ofType('Face').some((f) => near(f.area, 4 * Math.hypot(0.5, 1)))",
       "true\n"},
      {"m.undo(); draw(() => inside.bevel([shared], [top], 0.5, { angle: 45 })); "
       "inside.ofType('Face').some((f) => near(f.area, 4 * Math.SQRT2 * 0.5))",
       "true\n"},
  };
  RunSteps(steps);
}

// The cut of a 2 m edge set back 0.3 m along the top and 0.1 m down the front takes 0.03 m³; at the default 45° it
// takes 0.09 m³. The angle is in degrees: atan(1/3) gives the same cut as the second distance.
TEST_F(SolidBuildTest, BevelOptionsAreTheSecondDistanceAndAnAngleInDegrees) {
  // The part cut away is a triangular prism: half of 0.3 times 0.1, times the length 2, is 0.03,
  // which leaves 1.97 of the box's volume of 2. `cut` undoes its own bevel after measuring, so all
  // four calls start from the same box, and fixing six decimals hides rounding differences.
  const Step steps[] = {
      {kSolidStart, "\"function\"\n"},
      {"const box = draw(() => ents.addBox([0, 0, 0], 2, 1, 1)); const inside = box.entities;\n"
       "const top = inside.ofType('Face').find((f) => near(f.normal.z, 1));\n"
       "const front = inside.ofType('Face').find((f) => near(f.normal.y, -1));\n"
       "const shared = top.outerLoop.edges.find((e) => e.faces.includes(front));\n"
       "const cut = (options) => { draw(() => inside.bevel([shared], top, 0.3, options)); "
       "const volume = box.volume.toFixed(6); m.undo(); return volume; };\n"
       "[shared.length, box.volume]",
       "[2, 2]\n"},
      {"[cut({ secondDistance: 0.1 }), cut({ angle: Math.atan(1 / 3) * 180 / Math.PI }), cut(), cut({ angle: 45 })]",
       "[\"1.970000\", \"1.970000\", \"1.910000\", \"1.910000\"]\n"},
  };
  RunSteps(steps);
}

TEST_F(SolidBuildTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // The box is drawn in an operation of its own before the cases, because their shared opening
  // looks it up as the first group.
  ASSERT_TRUE(Console("const m = quarvel.activeModel; m.operation('Seed', () => m.entities.addBox([0, 0, 0], 4, 3, 2))")
                  .has_value());
  // Which error appears depends on how far a value gets. A number or null cannot be iterated and
  // fails at once, while the string 'a' can be, so it fails only when its one character turns out
  // not to be a face. Three edges with two reference faces fit neither accepted count. A chamfer
  // of 10 is a valid number but larger than the faces beside the edge, so that refusal is a
  // ModelError.
  const BadValue cases[] = {
      {"inside.fillet([shared], 0.5, { segments: 2.5 })", "TypeError: segments must be an integer", false},
      {"inside.fillet([shared], 0.5, { segments: 65 })", "ModelError:"},
      {"inside.fillet([shared], 0.5, { segments: 0 })", "ModelError:"},
      {"inside.fillet([shared], -1)", "RangeError: radius must be positive"},
      {"inside.fillet([top], 0.5)", "TypeError: Expected edges"},
      {"inside.chamfer([shared], 0)", "RangeError: distance must be positive"},
      {"inside.chamfer([shared], 10)", "ModelError:"},
      {"inside.chamfer([shared.start], 0.5)", "TypeError: Expected drawing elements"},
      {"inside.bevel([shared, shared, shared], [top, top], 0.5)",
       "RangeError: Give one reference face, or one per edge", false},
      {"inside.bevel([shared], top, 0.5, { angle: 180 })", "RangeError: angle must be between 0 and 180 degrees",
       false},
      {"inside.bevel([shared], top, 0.5, { secondDistance: -1 })", "RangeError: secondDistance must be positive",
       false},
      // Reference faces of the wrong kind are refused before the guard, as a wrong count is.
      {"inside.bevel([shared], 1, 0.1)", "TypeError: Expected an iterable of entities", false},
      {"inside.bevel([shared], null, 0.1)", "TypeError: Expected an iterable of entities", false},
      {"inside.bevel([shared], [shared], 0.5)", "TypeError: Expected faces", false},
      {"inside.bevel([shared], 'a', 0.5)", "TypeError: Expected faces", false},
      {"inside.bevel([shared, shared], [top, 7], 0.5)", "TypeError: Expected faces", false},
      {"inside.addBox([0, 0, 0], 1, 1, NaN)", "RangeError: height must be finite"},
      {"inside.addCylinder([0, 0, 0], 1, 1, { segments: 2 })", "RangeError: segments must be between 3 and 360"},
      {"inside.addCone([0, 0, 0], 0, 1)", "RangeError: radius must be positive"},
      {"inside.addSphere([0, 0, 0], 1, { segments: 97 })", "RangeError: segments must be between 3 and 96"},
      {"ents.explode([top])", "TypeError: explode expects groups and component instances"},
      {"ents.explode([box, 4])", "TypeError:"},
      {"ents.explode([])", "ModelError: explode requires containers"},
      {"top.sweep([[0, 0, 0]])", "ModelError:"},
      {"top.sweep(['x'])", "TypeError:"},
  };
  // This opening finds the box and its edge, then moves the box up by 1, so there is already a
  // real change to take back when the bad value fails.
  ExpectBadValuesLeaveTheProject(
      "  const near = (a, b) => Math.abs(a - b) < 1e-9;\n"
      "  const box = ents.ofType('Group')[0]; const inside = box.entities;\n"
      "  const top = inside.ofType('Face').find((f) => near(f.normal.z, 1));\n"
      "  const front = inside.ofType('Face').find((f) => near(f.normal.y, -1));\n"
      "  const shared = top.outerLoop.edges.find((e) => e.faces.includes(front));\n"
      "  box.transform(quarvel.Transformation.translation([0, 0, 1]));",
      cases);
}

}  // namespace
}  // namespace scripting
