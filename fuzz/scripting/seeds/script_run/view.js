const m = quarvel.activeModel;
const view = m.activeView;
console.log(JSON.stringify(view.camera), String(view.camera));
view.camera = new quarvel.Camera([10, -10, 5], [0, 0, 0], { fieldOfView: 35, perspective: false });
const cam = (x) => new quarvel.Camera([x, -10, 2], [x, 0, 1]);
m.operation("Scenes", () => { m.addScene("A", cam(0)); m.addScene("B", cam(1)); m.addScene("C", view.camera); });
m.operation("Edit", () => { m.moveScene(2, 0); m.updateScene(1, { name: "Renamed" }); m.removeScene(2); });
console.log(m.scenes.map((scene) => `${scene.name} ${scene.camera}`).join("; "));
for (const bad of [() => new quarvel.Camera([0, 0, 0], [0, 0, 0]), () => m.addScene("X", cam(0)),
  () => view.writeImage("a.PNG"), () => view.writeImage("out.png", { width: 9000 }), () => view.writeImage("out.png")]) {
  try { bad(); } catch (error) { console.log(String(error)); }
}
try { m.operation("Bad", () => m.updateScene(7)); } catch (error) { console.log(String(error)); }
m.undo();
console.log(m.scenes.length);
