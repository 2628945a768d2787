const model = quarvel.activeModel;
const ents = model.entities;
const made = model.operation("Notes", () => {
  const guide = ents.addGuideLine([0, 0, 0], [1, 1, 0]);
  const spot = ents.addGuidePoint([1, 2, 3]);
  const label = ents.addText("Door", [0, 0, 0], [0, 0, 1]);
  const title = ents.addScreenText("Title", { x: 0.1, y: 0.9 });
  const dim = ents.addDimension([0, 0, 0], [1, 0, 0], [0, 1, 0], "<> m");
  const cut = ents.addSectionPlane([0, 0, 0.5], [0, 0, 2], { name: "Cut", symbol: "A" });
  label.size = 20;
  label.color = { r: 0.2, g: 0.4, b: 0.6 };
  label.font = "source-serif-4";
  dim.text = "wide";
  cut.active = true;
  cut.reverse();
  return [guide, spot, label, title, dim, cut];
});
console.log(made.map(String), made[0].direction, made[1].isPoint, made[3].screenPosition, made[4].length);
console.log(ents.activeSectionPlane === made[5], made[5].normal, made[2].text, made[2].color);
for (const edit of [() => ents.addText("", [0, 0, 0]), () => { made[2].size = 1000 }, () => ents.addSectionPlane([0, 0, 0], [0, 0, 0])]) {
  try {
    model.operation("Bad", edit);
  } catch (error) {
    console.log(String(error));
  }
}
model.undo();
model.redo();
