// A 4 × 3 × 2.5 m house: brick walls with a door, a water tank, a ball on the lawn and a roof on its own layer.
const model = quarvel.activeModel;
const brickPng = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGM4EWCzwEaDAUIBACPWBLGU8t/0AAAAAElFTkSuQmCC";

model.operation("House", () => {
  const ents = model.entities;
  const walls = ents.addBox([0, 0, 0], 4, 3, 2.5);
  const door = ents.addBox([1.6, -0.1, 0], 0.9, 0.3, 2.1);
  const house = ents.subtract(walls, door);

  const brick = model.addMaterial("Brick", {
    color: { r: 0.7, g: 0.3, b: 0.2 },
    texture: { image: Uint8Array.fromBase64(brickPng), width: 0.5, height: 0.25 },
  });
  for (const element of house.entities) {
    if (element instanceof quarvel.Face) element.material = brick;
  }

  ents.addCylinder([5, 1, 0], 0.5, 1.5, { segments: 32 });
  ents.addSphere([-1.5, 1.5, 0.5], 0.5);

  const roofLayer = model.addLayer("Roof", { color: { r: 0.4, g: 0.4, b: 0.45 } });
  const roof = ents.addGroup();
  roof.entities.addFace([[-0.2, -0.2, 2.5], [4.2, -0.2, 2.5], [4.2, 3.2, 2.5], [-0.2, 3.2, 2.5]]);
  roof.layer = roofLayer;
  console.log(`House: ${model.formatVolume(house.volume ?? 0)} of walls`);
});
