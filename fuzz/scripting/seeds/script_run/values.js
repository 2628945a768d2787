const { Point3d, Vector3d, Transformation, BoundingBox, MeshBuilder } = quarvel;
const p = Point3d.from([1, 2, 3]);
const v = new Vector3d(0, 3, 4).normalize();
const t = Transformation.rotation(p, [0, 0, 1], Math.PI / 3).multiply(Transformation.scaling([2, 1, 1], p));
console.log(String(t.multiply(p)), String(t.inverse().multiply(v)), v.angleBetween([1, 0, 0]), p.distance([0, 0, 0]));
console.log(String(Transformation.axes([0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1])), String(new BoundingBox(p, [4, 5, 6])));
const mesh = new MeshBuilder();
mesh.addPolygon([[0, 0, 0], [1, 0, 0], [1, 1, 0]]);
try { Transformation.scaling(0).inverse(); } catch (error) { console.log(String(error)); }
console.log(mesh.pointCount, quarvel.inches(12), quarvel.toMm(0.5));
