const m = quarvel.activeModel;
const all = m.entities;
console.log(String(all), all.length, all.at(-1), [...all].map(String), all.ofType("Edge"));
m.operation("Hide", () => {
  for (const element of all) element.visible = !element.visible;
});
try {
  m.operation("Refused", () => {
    for (const element of all) element.visible = "x";
  });
} catch (error) {
  console.log(String(error));
}
console.log(m.activeEntities === all, JSON.stringify(all));
