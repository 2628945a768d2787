// Erasing, moving and copying what a drawing context holds, and merging coplanar faces, on a model of a painted
// 2 m by 1 m rectangle.
#include <gtest/gtest.h>

#include "ModelEditFixture.h"

namespace scripting {
namespace {

using testing::Step;

class EraseCopyTest : public testing::ModelEditFixture {
 protected:
  // The base has to be set up first, because the console and the painting use what it prepares. If
  // the seeding fails, ASSERT_TRUE leaves SetUp before the painting, and googletest then skips the
  // test body.
  void SetUp() override {
    ModelEditFixture::SetUp();
    ASSERT_TRUE(Console("quarvel.activeModel.operation('Seed', () => quarvel.activeModel.entities.addFace("
                        "[[0, 0, 0], [2, 0, 0], [2, 1, 0], [0, 1, 0]]))")
                    .has_value());
    PaintRootFaces("Brick");
  }
};

// Must be the first step of a list: the later steps use the constants it declares, which stay
// known from one console input to the next. `rect` and `brick` hold the face and material found at
// that moment, while `edges()` and `faces()` count afresh at each call. The last line's value is
// what the console prints, [4, 1] for the seeded rectangle.
constexpr const char* kEraseStart =
    "const m = quarvel.activeModel; const ents = m.entities; const draw = (body) => m.operation('Draw', body);\n"
    "const [rect] = ents.ofType('Face'); const brick = rect.material; const T = quarvel.Transformation;\n"
    "const edges = () => ents.ofType('Edge').length; const faces = () => ents.ofType('Face').length;\n"
    "[edges(), faces()]";

TEST_F(EraseCopyTest, ErasingHealsAndRemovesWholeCurves) {
  // Four points make a curve of three edges, 7 in all with the rectangle's. Erasing the middle one
  // takes the whole curve, which leaves 4 and not 6. Erasing the face keeps its 4 edges, and undo
  // brings it back under the same script object, so `rect` is usable again. The operation that
  // erases one edge twice fails as a whole: the count after it is 4 again, without the edge it had
  // added.
  const Step steps[] = {
      {kEraseStart, "[4, 1]\n"},
      {"const [curve] = draw(() => ents.addCurve([[5, 0, 0], [6, 0, 0], [7, 1, 0], [8, 0, 0]]));\n"
       "draw(() => ents.eraseEdges([curve.edges[1]])); [curve.isDeleted, edges()]",
       "[true, 4]\n"},
      {"draw(() => ents.erase(rect.outerLoop.edges[0].start))",
       "ModelError: cannot erase a vertex referenced by an edge", true},
      {"draw(() => { const [e] = ents.addEdges([[0, 5, 0], [1, 5, 0]]); ents.erase(e); ents.erase(e) })",
       "ReferenceError: Entity has been deleted", true},
      {"draw(() => ents.erase(rect)); [rect.isDeleted, edges(), faces()]", "[true, 4, 0]\n"},
      {"m.undo(); [rect.isDeleted, faces()]", "[false, 1]\n"},
      {"const inner = draw(() => ents.addGroup()).entities; const [far] = draw(() => inner.addEdges([[0, 9, 0], "
       "[1, 9, 0]]));\n"
       "draw(() => ents.eraseEdges([far]))",
       "ModelError: edge does not belong to this drawing context", true},
      {"draw(() => ents.eraseEdges([rect]))", "TypeError: eraseEdges requires Edge values", true},
  };
  RunSteps(steps);
}

TEST_F(EraseCopyTest, MovesAndCopiesKeepWhatTheyCarry) {
  // The line at x = 1 splits the rectangle into two faces with 6 vertices and 7 edges: the two
  // long sides become two edges each, plus the line itself. Copying both faces 5 m along x lands
  // clear of the originals, which span 0 to 2, so nothing joins up and the counts double to 4
  // faces and 14 edges. An empty list is treated differently by the two calls: transformEntities
  // returns false, even with a scaling of 0 that it refuses once faces are passed, while
  // copyEntities throws.
  const Step steps[] = {
      {kEraseStart, "[4, 1]\n"},
      {"draw(() => ents.addEdges([[1, 0, 0], [1, 1, 0]])); faces()", "2\n"},
      {"draw(() => ents.transformEntities(T.scaling(0), []))", "false\n"},
      {"draw(() => ents.transformEntities(T.translation([0, 0, 1]), ents.ofType('Face')));\n"
       "[ents.vertices.length, ents.vertices.every((v) => v.position.z === 1), Object.isFrozen(ents.vertices)]",
       "[6, true, true]\n"},
      {"draw(() => ents.transformEntities(T.scaling(0), ents.ofType('Face')))",
       "ModelError: transformation requires entities and a finite, invertible transform", true},
      {"const copies = draw(() => ents.copyEntities(T.translation([5, 0, 0]), ents.ofType('Face')));\n"
       "[copies.filter((c) => c.type === 'Face').length, faces(), edges(), Object.isFrozen(copies), "
       "copies.filter((c) => c.type === 'Face').every((f) => f.material === brick)]",
       "[2, 4, 14, false, true]\n"},
      {"draw(() => ents.copyEntities(T.translation([5, 0, 0]), []))",
       "ModelError: copy requires entities and a finite invertible transform", true},
  };
  RunSteps(steps);
}

TEST_F(EraseCopyTest, CoplanarFacesMergeWhenTheirMaterialsAgree) {
  // With one half unpainted the default merge finds no pair and returns 0. Ignoring materials it
  // joins the halves and also removes the split points on the long sides, so 7 edges become 4 and
  // the area is 2. The two undos take back that merge and the change of material. The merge that
  // returned 0 can't have left an undo step of its own, or the halves would still differ and the
  // last merge would not return 1.
  const Step steps[] = {
      {kEraseStart, "[4, 1]\n"},
      {"draw(() => ents.addEdges([[1, 0, 0], [1, 1, 0]])); const halves = ents.ofType('Face');\n"
       "draw(() => { halves[1].material = null }); draw(() => ents.mergeCoplanarFaces())",
       "0\n"},
      {"draw(() => ents.mergeCoplanarFaces({ sameMaterials: false })); [faces(), edges(), ents.ofType('Face')[0].area]",
       "[1, 4, 2]\n"},
      {"m.undo(); m.undo(); draw(() => ents.mergeCoplanarFaces())", "1\n"},
      // A box's faces meet at right angles: nothing merges.
      {"const box = draw(() => ents.addBox([10, 0, 0], 1, 1, 1)); draw(() => box.entities.mergeCoplanarFaces())",
       "0\n"},
  };
  RunSteps(steps);
}

TEST_F(EraseCopyTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // Each case pairs a statement with the start of the error it must raise. Where only
  // "ModelError:" or "TypeError:" is given, just the kind of error is fixed. A scaling by 0, or by
  // [1, 1, 0], flattens the model and has no inverse. The last case splits and merges the
  // rectangle successfully before it fails, so there is finished work for the rollback to take
  // back.
  const BadValue cases[] = {
      {"ents.erase(5)", "TypeError: Expected a Quarvel entity"},
      {"ents.erase(rect.outerLoop)", "ModelError:"},
      {"ents.erase(rect.outerLoop.edges[0].start)", "ModelError: cannot erase a vertex referenced by an edge"},
      {"ents.erase(gone)", "ReferenceError: Entity has been deleted"},
      {"ents.eraseEdges([rect.outerLoop])", "TypeError: eraseEdges requires Edge values"},
      {"ents.eraseEdges(null)", "TypeError:"},
      {"ents.eraseEdges([inner.ofType('Edge')[0]])", "ModelError: edge does not belong to this drawing context"},
      {"ents.transformEntities(T.scaling(0), [rect])",
       "ModelError: transformation requires entities and a finite, invertible transform"},
      {"ents.transformEntities(5, [rect])", "TypeError:"},
      {"ents.transformEntities(T.translation([1, 0, 0]), [rect.outerLoop])", "TypeError: Expected drawing elements"},
      {"ents.copyEntities(T.translation([1, 0, 0]), [])",
       "ModelError: copy requires entities and a finite invertible transform"},
      {"ents.copyEntities(T.scaling([1, 1, 0]), [rect])", "ModelError:"},
      {"ents.addEdges([[1, 0, 0], [1, 1, 0]]); ents.mergeCoplanarFaces({ sameMaterials: false }); "
       "ents.erase(ents.vertices[0])",
       "ModelError: cannot erase a vertex referenced by an edge"},
  };
  // These lines supply the names the cases use: `rect` is the seeded face, `inner` holds an edge
  // of another drawing context, and `gone` is an edge already erased. They draw and erase as well,
  // so even a case that fails at once has changes before it in the operation.
  ExpectBadValuesLeaveTheProject(
      "  const T = quarvel.Transformation; const [rect] = ents.ofType('Face');\n"
      "  const inner = ents.addGroup().entities; inner.addEdges([[0, 9, 0], [1, 9, 0]]);\n"
      "  const [gone] = ents.addEdges([[0, 5, 0], [1, 5, 0]]); ents.erase(gone);",
      cases);
}

}  // namespace
}  // namespace scripting
