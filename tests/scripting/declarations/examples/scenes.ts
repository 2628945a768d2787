// Three scenes around a square, reordered and renamed, and the export view aimed at the first.
const model = quarvel.activeModel;
model.operation("Plan", () => model.entities.addRectangle([0, 0, 0], 4, 3));

const around = (angle: number): quarvel.Camera =>
  new quarvel.Camera([2 + 8 * Math.cos(angle), 1.5 + 8 * Math.sin(angle), 4], [2, 1.5, 0], { fieldOfView: 40 });

model.operation("Scenes", () => {
  model.addScene("East", around(0));
  model.addScene("North", around(Math.PI / 2));
  model.addScene("Top", new quarvel.Camera([2, 1.5, 20], [2, 1.5, 0], { up: [0, 1, 0], perspective: false }));
});
model.operation("Reorder", () => {
  model.moveScene(2, 0);
  model.updateScene(1, { name: "Morning" });
});

const names = model.scenes.map((scene) => scene.name).join(", ");
if (names !== "Top, Morning, North") throw new Error(`Unexpected scenes: ${names}`);

const view = model.activeView;
view.camera = model.scenes[0].camera;
try {
  view.writeImage("top.png", { width: 640, height: 480 });
} catch (error) {
  if (!(error instanceof quarvel.ModelError)) throw error;
  console.log(`No image: ${error.message}`);
}
console.log(`${names}; looking from ${view.camera.eye}`);
