// Adding polygon meshes: the builder's arrays through the public method, and the native's checks of arrays no
// builder makes.
#include <gtest/gtest.h>

#include "ExposedNatives.h"

namespace scripting {
namespace {

using testing::Step;

// Adds nothing to its base. None of the scripts below define `n`, the object whose natives they
// call, so it has to come from the base fixture.
class MeshTest : public testing::ExposedNativesFixture {};

// `add(coordinates, counts, corners, slots, materials)` calls the native inside an operation on the root context.
constexpr const char* kHelpers =
    "const m = quarvel.activeModel;\n"
    "globalThis.add = (...values) => m.operation('Mesh', () => n.addMesh(n.rootContext(), ...values, 0)).length;\n"
    "const tri = new Float64Array([0, 0, 0, 1, 0, 0, 0, 1, 0]); const three = new Uint32Array([3]);\n"
    "const corners = new Uint32Array([0, 1, 2]); const none = new Int32Array([-1]); typeof add";

// The second step adds a valid triangle, and each later refusal departs from that call. It also
// leaves the root context holding a face, which the row passing a face as a material looks up with
// `find`, so it must stay ahead of that row.
TEST_F(MeshTest, TheNativeChecksItsArraysBeforeTheKernel) {
  // The valid call has 9 coordinates for 3 points, one count of 3, three corners and the slot -1,
  // which is accepted with no materials, while slot 0 is refused. The mismatches are 8
  // coordinates, not a multiple of 3; counts [3, 3], two polygons for one slot; and count [4] for
  // three corners. Corner 7 gets past the array checks and is refused as a model error, since the
  // points are 0 to 2. The last row skips `add`, which would append its own numeric 0 after the
  // '0'.
  const Step steps[] = {
      {kHelpers, "\"function\"\n"},
      {"add(tri, three, corners, none, [])", "1\n"},
      {"add([0, 0, 0], three, corners, none, [])", "TypeError: Expected a typed array of the mesh's numbers", true},
      {"add(new Float32Array(9), three, corners, none, [])", "TypeError: Expected a typed array of the mesh's numbers",
       true},
      {"add(tri, three, corners, new Uint32Array([0]), [])", "TypeError: Expected a typed array of the mesh's numbers",
       true},
      {"add(tri, new Int32Array([3]), corners, none, [])", "TypeError: Expected a typed array of the mesh's numbers",
       true},
      {"add(tri, three, corners, none, [n.contextElements(n.rootContext()).find((r) => n.kind(r) === 'Face')])",
       "TypeError: Mesh materials must be Materials", true},
      {"add(new Float64Array(8), three, corners, none, [])", "RangeError: The mesh's arrays don't match", true},
      {"add(tri, new Uint32Array([3, 3]), corners, none, [])", "RangeError: The mesh's arrays don't match", true},
      {"add(tri, new Uint32Array([4]), corners, none, [])", "RangeError: The mesh's arrays don't match", true},
      // Mismatched arrays are reported even when the mesh is also too large.
      {"add(new Float64Array(3 * 1048576 + 1), three, corners, none, [])", "RangeError: The mesh's arrays don't match",
       true},
      {"add(tri, three, corners, new Int32Array([0]), [])", "RangeError: A mesh polygon refers to a missing material",
       true},
      {"add(tri, three, new Uint32Array([0, 1, 7]), none, [])", "ModelError: a mesh polygon refers to a missing point",
       true},
      {"m.operation('Mesh', () => n.addMesh(n.rootContext(), tri, three, corners, none, [], '0'))",
       "TypeError: Expected a number", true},
  };
  RunSteps(steps);
}

// At the limits the checks pass and the context, read next, is what fails; one more of anything is refused.
TEST_F(MeshTest, LimitsAreInclusive) {
  // The context 'x' is invalid on purpose: its TypeError shows that the size checks passed without
  // a huge mesh being built. The zero counts do not add up to 4194304 corners, so that row also
  // expects the context to be read before the sum is compared. Each oversized row keeps the
  // lengths consistent, with 3 * 1048577 coordinates or 1048577 slots beside 1048577 counts,
  // because a mismatch would be reported instead of the limit.
  const Step steps[] = {
      {kHelpers, "\"function\"\n"},
      {"const points = new Float64Array(3 * 1048576); const counts = new Uint32Array(1048576);\n"
       "const slots = new Int32Array(1048576).fill(-1); const many = new Uint32Array(4194304);\n"
       "const at = (...values) => m.operation('Mesh', () => n.addMesh('x', ...values, 0)); typeof at",
       "\"function\"\n"},
      {"at(points, counts, many, slots, [])", "TypeError: Expected a number", true},
      {"at(new Float64Array(3 * 1048577), counts, many, slots, [])",
       "RangeError: A mesh has at most 1048576 points, 1048576 polygons and 4194304 corners; add it in parts", true},
      {"at(points, new Uint32Array(1048577), many, new Int32Array(1048577).fill(-1), [])",
       "RangeError: A mesh has at most", true},
      {"at(points, counts, new Uint32Array(4194305), slots, [])", "RangeError: A mesh has at most", true},
  };
  RunSteps(steps);
}

// The polygons share the edge at x = 1. The first is a flat unit square of area 1; the second
// rises 0.5 over a width of 1, so its area is about 1.118 and its normal leans away from z.
// Reading area 1 from `faces[0]` and a tilted normal from `faces[1]` therefore proves the order.
TEST_F(MeshTest, BuildersAddTheirPolygonsInOrder) {
  // The faces meet at about 27 degrees, below the smooth angle of 90, so the shared edge comes out
  // soft and smooth. The final count of 2 shows that neither refused call added a face.
  const Step steps[] = {
      {"const m = quarvel.activeModel; const mesh = new quarvel.MeshBuilder();\n"
       "mesh.addPolygon([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]);\n"
       "mesh.addPolygon([[1, 0, 0], [2, 0, 0.5], [2, 1, 0.5], [1, 1, 0]]);\n"
       "const faces = m.operation('Mesh', () => m.entities.addMesh(mesh, { smoothAngle: Math.PI / 2 }));\n"
       "[faces.length, Object.isFrozen(faces), faces[0].area, faces[1].normal.z < 1]",
       "[2, true, 1, true]\n"},
      {"const shared = faces[0].outerLoop.edges.find((e) => e.faces.length === 2); [shared.soft, shared.smooth]",
       "[true, true]\n"},
      {"m.operation('Bad', () => m.entities.addMesh([1, 2, 3]))", "TypeError: addMesh expects a MeshBuilder", true},
      {"m.operation('Bad', () => m.entities.addMesh(mesh, { smoothAngle: NaN }))",
       "RangeError: Smooth angles must be finite", true},
      {"m.entities.ofType('Face').length", "2\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
