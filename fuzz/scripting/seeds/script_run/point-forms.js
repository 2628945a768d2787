const model = quarvel.activeModel;
const ents = model.entities;
const attempts = [
  [[0, 5, 0], [1, 5, 0], [1, 6, 0]],
  [new quarvel.Point3d(2, 5, 0), [3, 5, 0]],
  [[4, 5, 0], , [5, 5, 0]],
  [[6, 5, 0], [7, 5]],
  [[8, 5, 0], [1e300, 1e300, 0]],
  new Proxy([[9, 5, 0], [10, 5, 0]], {}),
  { length: 2, 0: [11, 5, 0], 1: [12, 5, 0] },
  new Set([[13, 5, 0], [14, 5, 0]]),
];
for (const points of attempts) {
  try {
    model.operation("Points", () => ents.addEdges(points));
  } catch (error) {
    console.log(String(error));
  }
}
