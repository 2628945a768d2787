const model = quarvel.activeModel;
const ents = model.entities;
const can = model.operation("Cylinder", () => ents.addCylinder([110, 0, 0], 1, 2, { segments: 5 }));
const cone = model.operation("Cone", () => ents.addCone([120, 0, 0], 1, 2, { segments: 4, normal: [1, 0, 0] }));
const ball = model.operation("Sphere", () => ents.addSphere([130, 0, 0], 1, { segments: 4 }));
console.log(can.entities.length, cone.entities.length, ball.entities.length);
try {
  model.operation("Bad", () => ents.addSphere([0, 0, 0], 1, { segments: 97 }));
} catch (error) {
  console.log(String(error));
}
