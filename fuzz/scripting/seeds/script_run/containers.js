const model = quarvel.activeModel;
const ents = model.entities;
const T = quarvel.Transformation;
const square = model.operation("Square", () => ents.addFace([[300, 0, 0], [301, 0, 0], [301, 1, 0], [300, 1, 0]]));
const group = model.operation("Group", () => ents.addGroup([square]));
model.operation("Move", () => {
  group.transform(T.translation([1, 0, 0]));
  group.name = "Wheel";
});
const chair = model.operation("Chair", () => ents.addComponent([ents.addFace([[305, 0, 0], [306, 0, 0], [306, 1, 0]])], "Chair"));
const twin = model.operation("Twin", () => ents.addInstance(chair.definition, T.translation([0, 3, 0])));
model.operation("Unique", () => {
  twin.makeUnique();
  twin.definition.facingCamera = true;
  chair.name = "";
});
console.log(group.definition.name, twin.definition.name, String(group.transformation.origin), group.entities.length);
for (const bad of [() => { group.transformation = T.scaling(0) }, () => ents.addInstance(group.definition)]) {
  try {
    model.operation("Bad", bad);
  } catch (error) {
    console.log(String(error));
  }
}
