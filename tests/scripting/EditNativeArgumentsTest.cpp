// The editing natives called with arguments the public classes never pass: the order in which they read them,
// how bevel numbers are truncated, and the erase that answers false instead of failing the operation.
#include <gtest/gtest.h>

#include "ExposedNatives.h"

namespace scripting {
namespace {

using testing::Step;

class EditNativeArgumentsTest : public testing::ExposedNativesFixture {};

// A 4 × 3 × 2 box group at the root; `edge` joins its top and front faces, `top` is the top face.
constexpr const char* kNativeBox =
    "const m = quarvel.activeModel; const op = (body) => m.operation('Edit', body);\n"
    // Numbers kept across console inputs are adopted, or their slots would be handed out again.
    "const root = n.rootContext(); n.adoptContext(root); const keep = (r) => { n.adoptEntity(r); return r };\n"
    "op(() => m.entities.addBox([0, 0, 0], 4, 3, 2));\n"
    "const inside = () => n.definitionEntities(n.containerDefinition(n.contextElements(root)[0]));\n"
    "const ofKind = (kind) => n.contextElements(inside()).filter((r) => n.kind(r) === kind);\n"
    "const facing = (axis, sign) => ofKind('Face').find((f) => n.faceNormal(f)[axis] === sign);\n"
    "const top = keep(facing(2, 1)); const edge = keep(n.loopEdges(n.faceOuterLoop(top)).find((e) => "
    "n.edgeFaces(e).includes(facing(1, -1))));\n"
    "ofKind('Face').length";

TEST_F(EditNativeArgumentsTest, BevelNumbersAreTruncatedAndChecked) {
  const Step steps[] = {
      {kNativeBox, "6\n"},
      {"op(() => n.bevel(inside(), [edge], 3, 0.5, 1, 0, 0, []))", "RangeError: Unknown bevel profile", true},
      {"op(() => n.bevel(inside(), [edge], -1, 0.5, 1, 0, 0, []))", "RangeError: Unknown bevel profile", true},
      {"op(() => n.bevel(inside(), [edge], NaN, 0.5, 1, 0, 0, []))", "RangeError: Unknown bevel profile", true},
      {"op(() => n.bevel(inside(), [edge], 2 ** 32, 0.5, 1, 0, 0, []))", "RangeError: Unknown bevel profile", true},
      {"op(() => n.bevel(inside(), [edge], 1, 0.5, 1, 0))", "TypeError: Expected a number", true},
      {"op(() => n.bevel(inside(), [edge], 1, 0.5, 1, 0, 0))", "TypeError: Expected an iterable of entities", true},
      {"op(() => n.bevel(inside(), [top], 1, 0.5, 1, 0, 0, []))", "TypeError: Expected edges", true},
      {"op(() => n.bevel(inside(), [edge], 2, 0.5, 1, 0.5, 0, [edge]))", "TypeError: Expected faces", true},
      // 1.9 is a chamfer: one new face.
      {"op(() => n.bevel(inside(), [edge], 1.9, 0.5, 1, 0, 0, [])); ofKind('Face').length", "7\n"},
      {"m.undo(); op(() => n.bevel(inside(), [edge], 0, 0.5, 6.9, 0, 0, [])); ofKind('Face').length", "12\n"},
      {"m.undo(); op(() => n.bevel(inside(), [edge], 0, 0.5, 65, 0, 0, []))", "ModelError:", true},
      {"op(() => n.bevel(inside(), [edge], 0, 0.5, 0, 0, 0, []))", "ModelError:", true},
      // A second distance of 0 leaves the angle to decide; any other replaces it.
      {"op(() => n.bevel(inside(), [edge], 2, 0.5, 1, Math.PI / 4, 0, [top]));\n"
       "ofKind('Face').some((f) => Math.abs(n.faceArea(f) - 4 * Math.SQRT2 * 0.5) < 1e-9)",
       "true\n"},
      {"m.undo(); op(() => n.bevel(inside(), [edge], 2, 0.5, 1, Math.PI / 4, 0.25, [top]));\n"
       "ofKind('Face').some((f) => Math.abs(n.faceArea(f) - 4 * Math.hypot(0.5, 0.25)) < 1e-9)",
       "true\n"},
  };
  RunSteps(steps);
}

TEST_F(EditNativeArgumentsTest, ValuesAreReadBeforeTheirTarget) {
  const Step steps[] = {
      {kNativeBox, "6\n"},
      // The malformed value is reported although the target is no face at all.
      {"op(() => n.setFaceUvTransform(edge, [1, 0, 0]))", "TypeError: Expected a Transformation", true},
      {"op(() => n.positionFaceTexture(edge, [[0, 0, 2]], [0]))", "TypeError: Expected a Transformation", true},
      {"op(() => n.positionFaceTexture(edge, [[0, 0, 2]], [0, 0]))",
       "TypeError: Entity has the wrong type for this operation", true},
      {"op(() => n.sweepFace(top, 'x'))", "TypeError: Expected an iterable of points", true},
      {"op(() => n.explode(5, [top]))", "TypeError: explode expects groups and component instances", true},
      {"op(() => n.eraseEdges(5, [top]))", "TypeError: eraseEdges requires Edge values", true},
      {"op(() => n.containerTransformation(edge))", "TypeError: Expected a Group or ComponentInstance", true},
      {"n.containerTransformation(n.contextElements(root)[0]).length", "12\n"},
      {"op(() => n.setContainerMaterial(top, 'x'))", "TypeError: Expected a Quarvel entity", true},
  };
  RunSteps(steps);
}

TEST_F(EditNativeArgumentsTest, ARefusedTryEraseLeavesTheOperationOpen) {
  const Step steps[] = {
      {kNativeBox, "6\n"},
      // The edge lies in the box's context, not in the root.
      {"op(() => [n.tryEraseEdges(root, [edge]), n.addEdges(root, [[0, 9, 0], [1, 9, 0]]).length])", "[false, 1]\n"},
      {"op(() => { try { n.eraseEdges(root, [edge]) } catch (error) { console.log(String(error)) } "
       "n.addEdges(root, [[0, 8, 0], [1, 8, 0]]) })",
       "ModelError: Mutation requires an active model.operation()", true},
      {"op(() => n.tryEraseEdges(root, [n.edgeStart(edge)]))", "TypeError: eraseEdges requires Edge values", true},
      {"op(() => [n.tryEraseEdges(inside(), [edge]), n.valid(edge)])", "[true, false]\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
