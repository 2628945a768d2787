// A face's material, texture placement and texture coordinates, and push/pull, through the Face members on a
// model of one painted 2 m square.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

class FaceTextureTest : public testing::ModelEditFixture {
 protected:
  // The square has a corner at the origin and lies in the plane z = 0, so under the default
  // projection a point's x and y in metres are its texture coordinates as long as the material has
  // no image.
  void SetUp() override {
    ModelEditFixture::SetUp();
    ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addFace("
                        "[[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]]))")
                    .has_value());
    PaintRootFaces("Brick");
  }
};

// Must run before the other steps, which use its constants. `near` allows 1e-9 because readings
// through a placement are computed, while a stored `uvTransform` is compared exactly. A null
// `uvTransform` means that the face has no placement of its own and uses the default projection.
constexpr const char* kFaceStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => m.operation('Draw', body);\n"
    "const [face] = ents.ofType('Face'); const brick = face.material; const near = (a, b) => Math.abs(a - b) < 1e-9;\n"
    "[brick.type, face.uvTransform]";

TEST_F(FaceTextureTest, PlacementsAndPinsRoundTrip) {
  // One pin shifts the image: the point [1, 1, 0] then reads 0, 0. Two pins also set the scale, in
  // both directions: 2 m for one repeat along x makes [1, 1, 0] read 0.5, 0.5. The five pins lie
  // on the parabola y = x², so they are distinct and not collinear, and it is their number that is
  // refused. The last pair puts two different readings on one point.
  const Step steps[] = {
      {kFaceStart, "[\"Material\", null]\n"},
      {"const placement = [2, 0, 0, 0, 2, 0, 0.5, 0.25, 1]; draw(() => { face.uvTransform = placement });\n"
       "[face.uvTransform, Object.isFrozen(face.uvTransform)]",
       "[[2, 0, 0, 0, 2, 0, 0.5, 0.25, 1], true]\n"},
      {"draw(() => { face.uvTransform = null }); face.uvTransform", "null\n"},
      // Without an image a repeat is one metre: the default projection shows metres.
      {"face.uvAt([1.5, 0.5, 0])", "[1.5, 0.5]\n"},
      {"Object.isFrozen(face.uvAt([0, 0, 0]))", "true\n"},
      {"draw(() => face.positionTexture([{ point: [1, 1, 0], uv: [0, 0] }]));\n"
       "const at = face.uvAt([1, 1, 0]); [near(at[0], 0), near(at[1], 0), face.uvTransform !== null]",
       "[true, true, true]\n"},
      {"draw(() => face.positionTexture([{ point: new quarvel.Point3d(0, 0, 0), uv: [0, 0] }, "
       "{ point: [2, 0, 0], uv: [1, 0] }]));\n"
       "const half = face.uvAt([1, 1, 0]); [near(half[0], 0.5), near(half[1], 0.5)]",
       "[true, true]\n"},
      // Pins that give the default projection store no placement.
      {"draw(() => face.positionTexture([{ point: [0, 0, 0], uv: [0, 0] }, { point: [1, 0, 0], uv: [1, 0] }]));\n"
       "face.uvTransform",
       "null\n"},
      {"draw(() => face.positionTexture([]))", "ModelError:", true},
      {"draw(() => face.positionTexture([0, 1, 2, 3, 4].map((x) => ({ point: [x / 4, x * x / 16, 0], uv: [x, 0] }))))",
       "ModelError:", true},
      {"draw(() => face.positionTexture([{ point: [1, 1, 0], uv: [0, 0] }, { point: [1, 1, 0], uv: [1, 0] }]))",
       "ModelError: texture pins must be distinct and not collinear", true},
  };
  RunSteps(steps);
}

// Texture coordinates are repeats of the image, 2 m wide and 0.5 m high here: pins and readings both count in
// repeats, so pins that match the default projection store nothing.
TEST_F(FaceTextureTest, PinsAndReadingsCountRepeatsOfTheImage) {
  // Repainting comes before the start step, so `brick` stands for the Tile material in this test.
  PaintRootFaces("Tile", model::ImageTexture{{0x89, 0x50, 0x4E, 0x47}, 2.0, 0.5});
  // The default projection divides metres by the image's size: [1, 0.25] reads 1 / 2 = 0.5 and
  // 0.25 / 0.5 = 0.5. A pin of 1 at x = 2 therefore agrees with it and leaves null. A pin of 2 at
  // x = 2 doubles the repeats both ways, so the same point reads 1, 1 and a placement is stored.
  const Step steps[] = {
      {kFaceStart, "[\"Material\", null]\n"},
      {"const [u, v] = face.uvAt([1, 0.25, 0]); [near(u, 0.5), near(v, 0.5)]", "[true, true]\n"},
      {"draw(() => face.positionTexture([{ point: [0, 0, 0], uv: [0, 0] }, { point: [2, 0, 0], uv: [1, 0] }]));\n"
       "face.uvTransform",
       "null\n"},
      {"draw(() => face.positionTexture([{ point: [0, 0, 0], uv: [0, 0] }, { point: [2, 0, 0], uv: [2, 0] }]));\n"
       "const [a, b] = face.uvAt([1, 0.25, 0]); [near(a, 1), near(b, 1), face.uvTransform !== null]",
       "[true, true, true]\n"},
  };
  RunSteps(steps);
}

TEST_F(FaceTextureTest, MaterialsComeAndGo) {
  // The second face is drawn apart from the square and starts without a material. Comparing with
  // === checks that a material read back is the same script object. Undo takes back only the
  // latest operation, the clearing of `face`, and so `brick` returns there.
  const Step steps[] = {
      {kFaceStart, "[\"Material\", null]\n"},
      {"const other = draw(() => ents.addFace([[5, 0, 0], [6, 0, 0], [6, 1, 0]])); other.material", "null\n"},
      {"draw(() => { other.material = brick }); other.material === brick", "true\n"},
      {"draw(() => { face.material = null }); [face.material, other.material === brick]", "[null, true]\n"},
      {"m.undo(); face.material === brick", "true\n"},
  };
  RunSteps(steps);
}

TEST_F(FaceTextureTest, PushPullFollowsTheNormal) {
  // A distance of 0 gives the same face back. Extruding by 1.5 makes a box of 6 faces and returns
  // its top, which becomes `lid`. The three refused steps leave the box 1.5 m thick, which the
  // last step relies on: -3 goes past the base and is an error, while -1.5 reaches it exactly and
  // returns null.
  const Step steps[] = {
      {kFaceStart, "[\"Material\", null]\n"},
      {"draw(() => face.extrude(0)) === face", "true\n"},
      {"const lid = draw(() => face.extrude(1.5));\n"
       "[lid.normal.z, lid.outerLoop.edgeUses.every((use) => use.start.position.z === 1.5), "
       "ents.ofType('Face').length]",
       "[1, true, 6]\n"},
      {"draw(() => lid.extrude(-3))", "ModelError: extrusion distance exceeds the opposite face", true},
      {"draw(() => lid.extrude(Infinity))", "ModelError: extrusion distance must be finite", true},
      {"draw(() => lid.extrude('1'))", "TypeError: Expected a number", true},
      // Pushing the lid down onto the base cuts the box away: no cap is left.
      {"draw(() => lid.extrude(-1.5))", "null\n"},
  };
  RunSteps(steps);
}

TEST_F(FaceTextureTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // The first placement has eight numbers instead of nine. The second has nine finite ones, but
  // its upper rows 1, 2 and 2, 4 are proportional (1 * 4 - 2 * 2 = 0), so it can't be inverted.
  // Texts such as '2' are refused, not converted to numbers. In the last case the first extrusion
  // succeeds and makes a body 1 m thick; the second then fails, and both have to be rolled back.
  const BadValue cases[] = {
      {"face.uvTransform = [1, 0, 0, 0, 1, 0, 0, 0]", "TypeError: Expected"},
      {"face.uvTransform = [1, 2, 0, 2, 4, 0, 0, 0, 1]", "ModelError: texture placement must be finite and invertible"},
      {"face.uvTransform = [NaN, 0, 0, 0, 1, 0, 0, 0, 1]",
       "ModelError: texture placement must be finite and invertible"},
      {"face.uvTransform = 7", "TypeError:"},
      {"face.positionTexture([{ point: [1, 1, 0], uv: [NaN, 0] }])", "ModelError: texture pins must be finite"},
      {"face.positionTexture([{ point: [1, 1, 0] }])", "TypeError:"},
      {"face.positionTexture([{ point: [1, 'x', 0], uv: [0, 0] }])", "TypeError:"},
      {"face.positionTexture(null)", "TypeError:", false},
      {"face.material = 5", "TypeError: Expected a Material or null"},
      {"face.extrude('2')", "TypeError: Expected a number"},
      {"face.extrude(Infinity)", "ModelError: extrusion distance must be finite"},
      {"face.extrude(1).extrude(-5)", "ModelError: extrusion distance exceeds the opposite face"},
  };
  // Reversing the face first puts a real change into the operation ahead of the bad value. If the
  // rollback missed it, the saved project would differ.
  ExpectBadValuesLeaveTheProject("  const [face] = ents.ofType('Face'); face.reverse();", cases);
}

}  // namespace
}  // namespace scripting
