const model = quarvel.activeModel;
const mesh = new quarvel.MeshBuilder();
for (let i = 0; i < 4; i++) {
  mesh.addPolygon([[i, 5, 0], [i + 1, 5, 0], [i + 1, 6, i / 4], [i, 6, i / 4]]);
}
mesh.addPolygon([0, 1, 2]);
const faces = model.operation("Mesh", () => model.entities.addMesh(mesh, { smoothAngle: 0.5 }));
console.log(faces.length, mesh.pointCount, mesh.polygonCount, faces[0].outerLoop.edges.filter((e) => e.soft).length);
try {
  model.operation("Bad", () => model.entities.addMesh({}));
} catch (error) {
  console.log(String(error));
}
