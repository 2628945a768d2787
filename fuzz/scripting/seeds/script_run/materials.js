const model = quarvel.activeModel;
const [face] = model.entities.ofType("Face");
const layer = face.layer;
model.operation("Layer", () => {
  layer.name = "Walls";
  layer.color = { r: 0.1, g: 0.2, b: 0.3, a: 0.5 };
  layer.visible = false;
});
console.log(layer.name, layer.color, layer.visible, String(layer));
const material = model.addMaterial?.("Brick");
if (material) {
  const png = Uint8Array.fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
  model.operation("Paint", () => {
    material.color = { r: 1, g: 0.5, b: 0 };
    material.texture = { image: png, width: 0.5, height: 0.5 };
    material.metallic = 0.3;
    material.setMap("roughness", png);
  });
  console.log(material.color, material.texture.width, material.roughness, material.getMap("roughness").length);
}
for (const edit of [() => { layer.color = { r: 2, g: 0, b: 0 } }, () => { layer.name = 5 }, () => { layer.visible = 1 }]) {
  try {
    model.operation("Bad", edit);
  } catch (error) {
    console.log(String(error));
  }
}
