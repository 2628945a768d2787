// Provokes every refusal for the coordinate range or the nesting depth that the declarations document, and the
// bevel's refusals of reference faces of the wrong kind, each in an operation of its own that the refusal rolls
// back. Each row names the member whose declaration must give the text and the error the program must throw; the
// run fails when a row throws anything else. One "refused" line per row reports what was thrown, and throws.js
// compares the lines with the declarations.
const model = quarvel.activeModel;
const { Camera, MeshBuilder, Point3d, Transformation } = quarvel;
const edge = 1e5;
const beyond = edge * (1 + 1e-6);
const range = "the supported coordinate range of ±1e5 m";
const within = (what: string): string => `${what} must lie within ${range}`;
const outside = (what: string): string => `resulting ${what} is outside the supported range`;
const badView =
  "Camera requires distinct eye and target, an up direction not parallel to the view, and 0 < fieldOfView < 180";
const cameraRange = "Camera eye and target must lie within ±1e8 m, a thousand times the supported coordinate range";

type Here = quarvel.Entities;
type ErrorName = "RangeError" | "TypeError" | "ModelError";
type Row = [entry: string, error: ErrorName, message: string, run: (h: Here) => unknown];

// Fixtures, drawn inside each row's operation.
const x = (value: number): quarvel.Point3dLike => [value, 0, 0];
const along = (value: number): quarvel.Transformation => Transformation.translation([value, 0, 0]);
const triangle = (right: number, y: number): quarvel.Point3dLike[] => [
  [right, y, 0],
  [right - 1, y, 0],
  [right - 1, y + 1, 0],
];
const box = (h: Here): quarvel.Group => h.addBox([0, 0, 0], 1, 1, 1);
const boxEdge = (h: Here): quarvel.Edge => box(h).entities.ofType("Edge")[0];
const bevelBox = (h: Here, distance: number, options?: { secondDistance: number }): void => {
  const cut = boxEdge(h);
  h.bevel([cut], cut.faces[0], distance, options);
};
const vertex = (h: Here): quarvel.Vertex => h.addEdges([[0, 5, 0], [1, 5, 0]])[0].start;
const component = (h: Here): quarvel.ComponentInstance => h.addComponent([h.addFace(triangle(5, 0))]);
const far = (h: Here): quarvel.Entities => {
  const group = h.addGroup();
  group.transformation = Transformation.translation([edge - 1, 30, 0]);
  return group.entities;
};
const meshTo = (h: Here, point: quarvel.Point3dLike): readonly quarvel.Face[] => {
  const mesh = new MeshBuilder();
  mesh.addPolygon([[0, 0, 0], point, [0, 1, 0]]);
  return h.addMesh(mesh);
};
// Groups or components 256 deep around a triangle; the outermost.
const tooDeep = "Project component nesting exceeds the supported depth of 256";
const deepGroup = (h: Here): quarvel.Group => {
  let outer = h.addGroup([h.addFace(triangle(1, 0))]);
  for (let depth = 1; depth < 256; depth++) outer = h.addGroup([outer]);
  return outer;
};
const deepComponent = (h: Here): quarvel.ComponentInstance => {
  let outer = h.addComponent([h.addFace(triangle(1, 0))]);
  for (let depth = 1; depth < 256; depth++) outer = h.addComponent([outer]);
  return outer;
};
// A wall facing along X one metre short of the edge.
const pushWall = (h: Here): quarvel.Face | null => {
  const wall = h.addFace([[edge - 1, 40, 0], [edge - 1, 41, 0], [edge - 1, 41, 1]]);
  return wall.extrude(2 * Math.sign(wall.normal?.x ?? 1));
};
// The profile turns with the path at its far corner and reaches half a metre past it.
const sweepAroundTheEdge = (h: Here): void =>
  h.addFace([[0, 5, 0], [0, 6, 0], [0, 6, 1], [0, 5, 1]]).sweep([[0, 5.5, 0.5], [edge, 5.5, 0.5], [edge, 15.5, 0.5]]);

const rows: Row[] = [
  // Sizes, refused before anything is drawn.
  ["Entities.addRectangle", "RangeError", within("width"), (h) => h.addRectangle([0, 0, 0], beyond, 1)],
  ["Entities.addRectangle", "RangeError", within("height"), (h) => h.addRectangle([0, 0, 0], 1, beyond)],
  ["Entities.addCircle", "RangeError", within("radius"), (h) => h.addCircle([0, 0, 0], beyond)],
  ["Entities.addPolygon", "RangeError", within("radius"), (h) => h.addPolygon([0, 0, 0], beyond, 5)],
  ["Entities.addArc", "RangeError", within("radius"), (h) => h.addArc([0, 0, 0], beyond, 0, 1)],
  ["Entities.addBox", "RangeError", within("width"), (h) => h.addBox([0, 0, 0], beyond, 1, 1)],
  ["Entities.addBox", "RangeError", within("depth"), (h) => h.addBox([0, 0, 0], 1, beyond, 1)],
  ["Entities.addBox", "RangeError", within("height"), (h) => h.addBox([0, 0, 0], 1, 1, beyond)],
  ["Entities.addCylinder", "RangeError", within("radius"), (h) => h.addCylinder([0, 0, 0], beyond, 1)],
  ["Entities.addCylinder", "RangeError", within("height"), (h) => h.addCylinder([0, 0, 0], 1, beyond)],
  ["Entities.addCone", "RangeError", within("radius"), (h) => h.addCone([0, 0, 0], beyond, 1)],
  ["Entities.addCone", "RangeError", within("height"), (h) => h.addCone([0, 0, 0], 1, beyond)],
  ["Entities.addSphere", "RangeError", within("radius"), (h) => h.addSphere([0, 0, 0], beyond)],
  ["Entities.fillet", "RangeError", within("radius"), (h) => h.fillet([boxEdge(h)], beyond)],
  ["Entities.chamfer", "RangeError", within("distance"), (h) => h.chamfer([boxEdge(h)], beyond)],
  ["Entities.bevel", "RangeError", within("distance"), (h) => bevelBox(h, beyond)],
  ["Entities.bevel", "RangeError", within("secondDistance"), (h) => bevelBox(h, 0.1, { secondDistance: beyond })],

  // Geometry that would lie beyond the range, drawn far out or placed there.
  ["Entities.addEdges", "ModelError", within("edge endpoints"), (h) => h.addEdges([[0, 0, 0], x(beyond)])],
  ["Entities.addEdges", "ModelError", within("edge endpoints"), (h) => far(h).addEdges([[0, 0, 0], [2, 0, 0]])],
  ["Entities.addFace", "ModelError", within("edge endpoints"), (h) => h.addFace(triangle(beyond, 0))],
  ["Entities.addRectangle", "ModelError", within("edge endpoints"), (h) => h.addRectangle(x(edge), 1, 1)],
  ["Entities.addCircle", "ModelError", within("curve points"), (h) => h.addCircle(x(edge), 1)],
  ["Entities.addPolygon", "ModelError", within("edge endpoints"), (h) => h.addPolygon(x(edge), 1, 5)],
  ["Entities.addCurve", "ModelError", within("curve points"), (h) => h.addCurve([[0, 0, 0], x(beyond)])],
  ["Entities.addArc", "ModelError", within("curve points"), (h) => h.addArc(x(edge), 1, 0, 1)],
  ["Entities.addMesh", "ModelError", within("mesh points"), (h) => meshTo(h, x(beyond))],
  ["Entities.addBox", "ModelError", within("container transform"), (h) => h.addBox(x(beyond), 1, 1, 1)],
  ["Entities.addBox", "ModelError", within("edge endpoints"), (h) => h.addBox(x(edge), 1, 1, 1)],
  ["Entities.addBox", "ModelError", within("extruded geometry"), (h) => h.addBox([0, 0, edge], 1, 1, 1)],
  ["Entities.addCylinder", "ModelError", within("container transform"), (h) => h.addCylinder(x(beyond), 1, 1)],
  ["Entities.addCylinder", "ModelError", within("curve points"), (h) => h.addCylinder(x(edge), 1, 1)],
  ["Entities.addCylinder", "ModelError", within("extruded geometry"), (h) => h.addCylinder([0, 0, edge - 0.5], 1, 1)],
  ["Entities.addCone", "ModelError", within("container transform"), (h) => h.addCone(x(beyond), 1, 1)],
  ["Entities.addCone", "ModelError", within("edge endpoints"), (h) => h.addCone(x(edge), 1, 1)],
  ["Entities.addCone", "ModelError", within("swept geometry"), (h) => h.addCone([0, edge - 0.5, 0], 1, 1)],
  ["Entities.addSphere", "ModelError", within("container transform"), (h) => h.addSphere(x(beyond), 1)],
  ["Entities.addSphere", "ModelError", within("edge endpoints"), (h) => h.addSphere(x(edge), 1)],
  ["Entities.addSphere", "ModelError", within("swept geometry"), (h) => h.addSphere([0, edge - 0.5, 0], 1)],
  ["Entities.addGuidePoint", "ModelError", within("guide position"), (h) => h.addGuidePoint(x(beyond))],
  ["Entities.addGuideLine", "ModelError", within("guide position"), (h) => h.addGuideLine(x(beyond), [0, 1, 0])],
  ["Entities.addText", "ModelError", within("text point and leader"), (h) => h.addText("a", [0, 0, 0], x(beyond))],
  [
    "Entities.addScreenText", "ModelError", within("screen text position"),
    (h) => h.addScreenText("a", { x: 0, y: beyond }),
  ],
  [
    "Entities.addDimension", "ModelError", within("dimension points and offset"),
    (h) => h.addDimension([0, 0, 0], x(beyond), [0, 1, 0]),
  ],
  [
    "Entities.addSectionPlane", "ModelError", within("section plane point"),
    (h) => h.addSectionPlane([0, 0, beyond], [0, 0, 1]),
  ],
  [
    "Entities.addInstance", "ModelError", within("component placement"),
    (h) => h.addInstance(component(h).definition, along(beyond)),
  ],
  [
    "Entities.addInstance", "ModelError", within("placed contents"),
    (h) => h.addInstance(component(h).definition, along(edge)),
  ],
  ["Entities.addGroup", "ModelError", tooDeep, (h) => h.addGroup([deepGroup(h)])],
  ["Entities.addComponent", "ModelError", tooDeep, (h) => h.addComponent([deepComponent(h)])],
  [
    "Entities.addInstance", "ModelError", tooDeep,
    (h) => component(h).definition.entities.addInstance(deepComponent(h).definition),
  ],
  ["Entities.offsetFace", "ModelError", within("curve points"), (h) => h.offsetFace(h.addFace(triangle(edge, 5)), -2)],
  [
    "Entities.offsetFace", "ModelError", "Offset is outside the supported coordinate range.",
    (h) => h.offsetFace(h.addFace(triangle(1, 5)), -beyond),
  ],
  ["Face.extrude", "ModelError", within("extrusion distance"), (h) => h.addFace(triangle(1, 5)).extrude(beyond)],
  ["Face.extrude", "ModelError", within("extruded geometry"), pushWall],
  [
    "Face.sweep", "ModelError", within("path points"),
    (h) => h.addFace(triangle(1, 5)).sweep([[1, 5, 0], [1, 5, beyond]]),
  ],
  ["Face.sweep", "ModelError", within("swept geometry"), sweepAroundTheEdge],

  // Moves and placements.
  [
    "Entities.moveVertices", "ModelError", within("resulting vertex position"),
    (h) => h.moveVertices([vertex(h)], [x(beyond)]),
  ],
  [
    "Vertex.position", "ModelError", within("resulting vertex position"),
    (h) => { vertex(h).position = new Point3d(beyond, 5, 0); },
  ],
  [
    "Entities.transformEntities", "ModelError", outside("vertex position"),
    (h) => h.transformEntities(along(beyond), [h.addFace(triangle(1, 5))]),
  ],
  [
    "Entities.transformEntities", "ModelError", outside("transformation"),
    (h) => h.transformEntities(along(edge), [box(h)]),
  ],
  [
    "Entities.transformEntities", "ModelError", outside("guide geometry"),
    (h) => h.transformEntities(along(beyond), [h.addGuidePoint([0, 0, 0])]),
  ],
  [
    "Entities.transformEntities", "ModelError", outside("annotation geometry"),
    (h) => h.transformEntities(along(beyond), [h.addText("a", [0, 0, 0])]),
  ],
  ["Entities.copyEntities", "ModelError", within("copy transform"), (h) => h.copyEntities(along(beyond), [box(h)])],
  [
    "Entities.copyEntities", "ModelError", outside("vertex position"),
    (h) => h.copyEntities(along(2), [h.addFace(triangle(edge, 5))]),
  ],
  [
    "Entities.copyEntities", "ModelError", outside("transformation"),
    (h) => h.copyEntities(along(2), [h.addBox([edge - 1, 0, 0], 1, 1, 1)]),
  ],
  [
    "Entities.copyEntities", "ModelError", within("copied guide and annotation positions"),
    (h) => h.copyEntities(along(2), [h.addGuidePoint(x(edge))]),
  ],
  [
    "Group.transformation", "ModelError", within("container transform"),
    (h) => { box(h).transformation = along(beyond); },
  ],
  ["Group.transformation", "ModelError", within("placed contents"), (h) => { box(h).transformation = along(edge); }],
  ["Group.transform", "ModelError", outside("transformation"), (h) => box(h).transform(along(edge))],
  [
    "ComponentInstance.transformation", "ModelError", within("container transform"),
    (h) => { component(h).transformation = along(beyond); },
  ],
  [
    "ComponentInstance.transformation", "ModelError", within("placed contents"),
    (h) => { component(h).transformation = along(edge); },
  ],
  ["ComponentInstance.transform", "ModelError", outside("transformation"), (h) => component(h).transform(along(edge))],

  // Cameras: the view check first, the camera range only for cameras that pass it.
  ["Camera", "RangeError", badView, () => new Camera([-1e308, 0, 0], [1e308, 0, 0])],
  ["Camera", "RangeError", badView, () => new Camera([0, -5, 0], [0, 0, 0], { fieldOfView: NaN })],
  ["Camera", "RangeError", badView, () => new Camera([0, -5, 0], [0, 0, 0], { fieldOfView: Infinity })],
  [
    "Camera", "TypeError", "fieldOfView must be a number",
    () => new Camera([0, -5, 0], [0, 0, 0], { fieldOfView: "40" as unknown as number }),
  ],
  ["Camera", "RangeError", cameraRange, () => new Camera([-1.0000001e8, 0, 0], [1e8, 0, 0])],

  // Reference faces of the wrong kind.
  [
    "Entities.bevel", "TypeError", "Expected an iterable of entities",
    (h) => h.bevel([boxEdge(h)], 1 as unknown as quarvel.Face, 0.1),
  ],
  [
    "Entities.bevel", "TypeError", "Expected faces",
    (h) => h.bevel([boxEdge(h)], [box(h)] as unknown as quarvel.Face[], 0.1),
  ],
];

const lines: string[] = [];
const wrong: string[] = [];
for (const [entry, error, message, run] of rows) {
  let thrown = "nothing";
  try {
    model.operation(entry, () => run(model.entities));
  } catch (caught) {
    const name = caught instanceof Error ? caught.name : typeof caught;
    const text = caught instanceof Error ? caught.message : String(caught);
    thrown = `${name}: ${text}`;
    lines.push(`refused\t${entry}\t${name}\t${text}`);
  }
  if (thrown !== `${error}: ${message}`) wrong.push(`${entry} should throw ${error}: ${message}, not ${thrown}`);
}
console.log(lines.join("\n"));
if (wrong.length > 0) throw new Error(`Refusals that differ:\n${wrong.join("\n")}`);
