const model = quarvel.activeModel;
const ents = model.entities;
model.operation("Draw", () => {
  const edges = ents.addEdges([[0, 3, 0], [1, 3, 0], [1, 4, 0], [0, 4, 0], [0, 3, 0]]);
  ents.findFaces(edges[0]);
  const face = ents.addFace([[3, 3, 0], [4, 3, 0], [4, 4, 0]]);
  face.reverse();
  ents.addRectangle([6, 0, 0], 2, 1, { normal: [0, 1, 0] });
  const disc = ents.addCircle([10, 0, 0], 1, { segments: 12 });
  console.log(disc.outerLoop.edges[0].curve.radius);
  ents.addPolygon([14, 0, 0], 1, 6);
  const [arc] = ents.addArc([0, 10, 0], 2, 0, Math.PI, { segments: 8 });
  const curve = ents.addCurve([[0, 20, 0], [1, 21, 0], [2, 20, 0]]);
  const chain = ents.addEdges([[0, 30, 0], [1, 30, 0], [2, 31, 0]]);
  ents.weld(chain);
  ents.moveVertices([edges[0].start], [[0, -0.5, 0]]);
  edges[1].end.position = [1.5, 4, 0];
  ents.mergeCollinearEdges();
  console.log(arc.edges.length, curve.length);
});
try {
  model.operation("Bad", () => ents.addFace([[0, 0, 0], [1, 1, 0], [1, 0, 0], [0, 1, 0]]));
} catch (error) {
  console.log(String(error));
}
model.undo();
model.redo();
