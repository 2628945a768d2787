const model = quarvel.activeModel;
const ents = model.entities;
const box = model.operation("Box", () => ents.addBox([100, 0, 0], 4, 3, 2));
const inside = box.entities;
const top = inside.ofType("Face").find((f) => f.normal.z > 0.5);
const [first, second, third] = top.outerLoop.edges;
model.operation("Chamfer", () => inside.chamfer([first], 0.25));
try {
  model.operation("Fillet", () => inside.fillet([third], 0.25, { segments: 65 }));
} catch (error) {
  console.log(String(error));
}
const lid = inside.ofType("Face").find((f) => f.normal.z > 0.5);
model.operation("Bevel", () => inside.bevel([third], lid, 0.1, { angle: 30 }));
console.log(inside.length, top.isValid, box.transformation.origin);
