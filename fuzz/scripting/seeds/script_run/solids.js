const model = quarvel.activeModel;
const ents = model.entities;
const [face, other] = ents.ofType("Face");
const [group] = ents.ofType("Group");
const crossings = model.operation("Cross", () => ents.intersectWith([face, other, group]));
console.log(crossings.length, ents.length);
for (const edit of [
  () => ents.union([group]),
  () => ents.outerShell([group, group]),
  () => ents.subtract(group, group),
  () => ents.intersect([group, face]),
  () => ents.trim(group, face),
  () => ents.split(group),
  () => ents.modifySolid(group, group, "Union"),
  () => ents.union([]),
]) {
  try {
    model.operation("Solid", edit);
  } catch (error) {
    console.log(String(error));
  }
}
