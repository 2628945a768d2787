const model = quarvel.activeModel;
const [face, other, group] = model.entities;
model.operation("Hide", () => {
  face.visible = false;
  group.hidden = true;
});
try {
  model.operation("Bad", () => {
    other.hidden = true;
    other.visible = "x";
  });
} catch (error) {
  console.log(String(error));
}
model.undo();
model.redo();
console.log(model.entities.ofType("Face").length, model.entities.ofType("Group").length, String(group));
