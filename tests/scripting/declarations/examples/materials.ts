// Materials and layers: paints a square's faces, moves them onto a layer, hides it, and cleans up what is unused.
const model = quarvel.activeModel;
model.operation("Materials", () => {
  const ents = model.entities;
  const floor = ents.addRectangle([0, 0, 0], 4, 3);
  const wall = ents.addRectangle([0, 0, 0], 4, 2.5, { normal: [0, -1, 0] });

  const oak = model.addMaterial("Oak", { color: { r: 0.6, g: 0.45, b: 0.3 } });
  const paint = model.addMaterial("Paint", { color: { r: 0.9, g: 0.9, b: 0.85, a: 1 } });
  paint.roughness = 0.4;
  model.addMaterial("Unused");
  floor.material = oak;
  wall.material = paint;

  const layer = model.addLayer("Walls");
  wall.layer = layer;
  layer.visible = false;
  if (model.getLayer("Walls") !== layer) throw new Error("The layer is not found by its name");
  // Colours are kept in single precision.
  if (model.getMaterial("Oak")?.color.r !== Math.fround(0.6)) throw new Error("The oak is not found by its name");

  const purged = model.purgeUnused();
  console.log(`${model.materials.length} materials, ${model.layers.length} layers, purged ${purged.materials}`);
});
