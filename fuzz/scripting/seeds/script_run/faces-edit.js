const model = quarvel.activeModel;
const ents = model.entities;
const T = quarvel.Transformation;
const face = model.operation("Face", () => ents.addFace([[200, 0, 0], [202, 0, 0], [202, 1, 0], [200, 1, 0]]));
model.operation("Place", () => {
  face.uvTransform = [2, 0, 0, 0, 2, 0, 0.5, 0.25, 1];
  face.positionTexture([{ point: [200, 0, 0], uv: [0, 0] }, { point: [202, 0, 0], uv: [1, 0] }]);
});
console.log(face.uvTransform, face.uvAt([201, 1, 0]), face.material);
model.operation("Split", () => ents.addEdges([[201, 0, 0], [201, 1, 0]]));
console.log(model.operation("Merge", () => ents.mergeCoplanarFaces()));
const copies = model.operation("Copy", () => ents.copyEntities(T.translation([5, 0, 0]), ents.ofType("Face")));
model.operation("Move", () => ents.transformEntities(T.rotation([205, 0, 0], [0, 0, 1], 30), copies));
const [curve] = model.operation("Curve", () => ents.addCurve([[200, 5, 0], [201, 5, 0], [202, 6, 0]]));
model.operation("Erase", () => ents.eraseEdges([curve.edges[0]]));
for (const bad of [() => ents.ofType("Face")[0].extrude(Infinity), () => ents.erase(ents.vertices[0]), () => { face.uvTransform = [0, 0, 0, 0, 0, 0, 0, 0, 0] }]) {
  try {
    model.operation("Bad", bad);
  } catch (error) {
    console.log(String(error));
  }
}
console.log(model.activeEntities === ents, ents.vertices.length, ents.length);
