const model = quarvel.activeModel;
const ents = model.entities;
model.operation("Curves", () => {
  const disc = ents.addCircle([10, 0, 0], 1, { segments: 12 });
  console.log(disc.outerLoop.edges[0].curve.radius);
  const arcs = ents.addArc([0, 10, 0], 2, 0, Math.PI, { segments: 8 });
  const curve = ents.addCurve([[0, 20, 0], [1, 21, 0], [2, 20, 0]]);
  const chain = ents.addEdges([[0, 30, 0], [1, 30, 0], [2, 31, 0], [3, 31, 0], [4, 31, 0]]);
  ents.weld(chain.slice(0, 2));
  console.log(arcs.length, curve.length, ents.mergeCollinearEdges());
});
