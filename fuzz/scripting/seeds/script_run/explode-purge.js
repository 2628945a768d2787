const model = quarvel.activeModel;
const ents = model.entities;
const T = quarvel.Transformation;
const face = model.operation("Face", () => ents.addFace([[400, 0, 0], [401, 0, 0], [401, 1, 0]]));
const group = model.operation("Group", () => ents.addGroup([face]));
const copies = model.operation("Copy", () => ents.copyEntities(T.translation([0, 3, 0]), [group]));
const parts = model.operation("Explode", () => ents.explode([group, ...copies]));
console.log(parts.length, JSON.stringify(model.operation("Purge", () => model.purgeUnused())));
try {
  model.operation("Bad", () => ents.explode([parts[0]]));
} catch (error) {
  console.log(String(error));
}
