// Console inputs that draw a closed 2 m cube at the origin through a MeshBuilder, for the queries that need a
// solid: its faces point outward, and `top` is the face at z = 2.
#pragma once

namespace scripting::testing {

inline constexpr const char* kDrawCube =
    "const m = quarvel.activeModel; const ents = m.entities;\n"
    "const cube = new quarvel.MeshBuilder();\n"
    "for (const corners of [[[0, 0, 0], [0, 2, 0], [2, 2, 0], [2, 0, 0]], [[0, 0, 2], [2, 0, 2], [2, 2, 2], [0, 2, "
    "2]],\n"
    "  [[0, 0, 0], [2, 0, 0], [2, 0, 2], [0, 0, 2]], [[0, 2, 0], [0, 2, 2], [2, 2, 2], [2, 2, 0]],\n"
    "  [[0, 0, 0], [0, 0, 2], [0, 2, 2], [0, 2, 0]], [[2, 0, 0], [2, 2, 0], [2, 2, 2], [2, 0, 2]]]) {\n"
    "  cube.addPolygon(corners);\n"
    "}\n"
    "const faces = m.operation('Cube', () => ents.addMesh(cube));\n"
    "const top = faces[1]; faces.length";

}  // namespace scripting::testing
