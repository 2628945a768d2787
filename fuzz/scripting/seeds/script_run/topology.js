const model = quarvel.activeModel;
for (const face of model.entities.ofType("Face")) {
  const loop = face.outerLoop;
  console.log(face.area, String(face.normal), face.triangles.length, loop.edges.length, loop.face === face);
  for (const use of loop.edgeUses) console.log(use.isReversed, String(use.start.position), use.edge.length, use.edge.faces.length);
}
const edge = model.entities.ofType("Face")[0].outerLoop.edges[0];
model.operation("Soft", () => {
  edge.soft = true;
  edge.smooth = true;
  edge.material = null;
});
console.log(edge.soft, edge.smooth, edge.curve, edge.start.edges.length);
