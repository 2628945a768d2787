const model = quarvel.activeModel;
const ents = model.entities;
const box = model.operation("Box", () => ents.addBox([0, 0, 0], 4, 3, 2));
const can = model.operation("Cylinder", () => ents.addCylinder([10, 0, 0], 1, 2, { segments: 8 }));
const cone = model.operation("Cone", () => ents.addCone([20, 0, 0], 1, 2, { segments: 8 }));
const ball = model.operation("Sphere", () => ents.addSphere([30, 0, 0], 1, { segments: 6 }));
console.log(box.entities.length, can.entities.length, cone.entities.length, ball.entities.length);
const inside = box.entities;
const top = inside.ofType("Face").find((f) => f.normal.z > 0.5);
const [first, second] = top.outerLoop.edges;
model.operation("Chamfer", () => inside.chamfer([first], 0.25));
model.operation("Fillet", () => inside.fillet([second], 0.25, { segments: 3 }));
try {
  model.operation("Bevel", () => inside.bevel([first, second], [top], 0.1, { angle: 30 }));
} catch (error) {
  console.log(String(error));
}
const profile = model.operation("Profile", () => ents.addFace([[41, 0, 0], [42, 0, 0], [42, 0, 1], [41, 0, 1]]));
const path = [0, 1, 2, 3, 4, 5].map((i) => [40 + Math.cos(i * Math.PI / 3), Math.sin(i * Math.PI / 3), 0]);
path.push(path[0]);
model.operation("Sweep", () => profile.sweep(path));
const lid = model.operation("Lid", () => ents.addFace([[50, 0, 0], [51, 0, 0], [51, 1, 0], [50, 1, 0]]));
console.log(model.operation("Push", () => lid.extrude(1)) !== null, ents.length);
