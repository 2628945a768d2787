// A 2 × 1 × 1 m box with its top front edge bevelled: set back 0.3 m along the top, first 0.1 m down the front,
// then at 30 degrees to the top.
const model = quarvel.activeModel;
const box = model.operation("Box", () => model.entities.addBox([0, 0, 0], 2, 1, 1));
const faces = box.entities.ofType("Face");
const top = faces.find((face) => face.normal !== null && Math.abs(face.normal.z - 1) < 1e-9);
const front = faces.find((face) => face.normal !== null && Math.abs(face.normal.y + 1) < 1e-9);
if (top === undefined || front === undefined) throw new Error("The box has no top or front");
const edge = top.outerLoop.edges.find((candidate) => candidate.faces.includes(front));
if (edge === undefined) throw new Error("The top and the front share no edge");

const expectVolume = (expected: number, what: string): void => {
  const volume = box.volume;
  if (volume === null || Math.abs(volume - expected) > 1e-9) throw new Error(`${what}: volume ${volume}, not ${expected}`);
};
model.operation("Bevel", () => box.entities.bevel([edge], top, 0.3, { secondDistance: 0.1 }));
expectVolume(2 - 0.5 * 0.3 * 0.1 * 2, "secondDistance 0.1");
model.undo();
model.operation("Bevel", () => box.entities.bevel([edge], [top], 0.3, { angle: 30 }));
expectVolume(2 - 0.5 * 0.3 * 0.3 * Math.tan(Math.PI / 6) * 2, "angle 30");
console.log(`Bevelled: ${model.formatVolume(box.volume ?? 0)}`);
