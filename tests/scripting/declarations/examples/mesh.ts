// A wavy terrain of 20 × 20 quads added as one mesh, with the creases smoothed.
const model = quarvel.activeModel;
const mesh = new quarvel.MeshBuilder();
const size = 20;
const height = (x: number, y: number): number => 0.3 * Math.sin(x / 3) * Math.cos(y / 4);
for (let y = 0; y < size; y++) {
  for (let x = 0; x < size; x++) {
    const corners: quarvel.Point3dLike[] = [
      [x, y, height(x, y)],
      [x + 1, y, height(x + 1, y)],
      [x + 1, y + 1, height(x + 1, y + 1)],
      [x, y + 1, height(x, y + 1)],
    ];
    mesh.addPolygon(corners);
  }
}
const faces = model.operation("Terrain", () => model.entities.addMesh(mesh, { smoothAngle: Math.PI / 6 }));
const area = faces.reduce((sum, face) => sum + face.area, 0);
if (faces.length < mesh.polygonCount) throw new Error(`Expected ${mesh.polygonCount} faces, got ${faces.length}`);
console.log(`${mesh.pointCount} points, ${faces.length} faces, ${model.formatArea(area)}`);
