const model = quarvel.activeModel;
const ents = model.entities;
model.operation("Draw", () => {
  const edges = ents.addEdges([[0, 3, 0], [1, 3, 0], [1, 4, 0], [0, 4, 0], [0, 3, 0]]);
  ents.findFaces(edges[0]);
  const face = ents.addFace([[3, 3, 0], [4, 3, 0], [4, 4, 0]]);
  face.reverse();
  ents.addRectangle([6, 0, 0], 2, 1, { normal: [0, 1, 0] });
  ents.addPolygon([14, 0, 0], 1, 6);
  ents.moveVertices([edges[0].start], [[0, -0.5, 0]]);
  edges[1].end.position = [1.5, 4, 0];
});
try {
  model.operation("Bad", () => ents.addFace([[0, 0, 0], [1, 1, 0], [1, 0, 0], [0, 1, 0]]));
} catch (error) {
  console.log(String(error));
}
model.undo();
model.redo();
