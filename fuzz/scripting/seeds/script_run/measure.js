const m = quarvel.activeModel;
const ents = m.entities;
const face = m.operation("Square", () => ents.addRectangle([0, 0, 0], 2, 1));
console.log(JSON.stringify(m.units), m.formatLength(1.25), m.formatArea(face.area), m.formatVolume(3));
console.log(m.parseLength("18cm"), m.parseLength("2'6\""), m.parseLength("nope"));
console.log(String(ents.bounds), String(face.bounds), ents.isSolid, ents.volume);
const edge = face.outerLoop.edges[0];
console.log(edge.transformedLength(quarvel.Transformation.scaling(2)), face.transformedArea(quarvel.Transformation.scaling(3)));
const hit = m.raytest([1, 0.5, 5], [0, 0, -1]);
console.log(hit && hit.point, m.raytest([9, 9, 9], [0, 0, 1]), m.activePath.length, m.activeTransformation);
console.log(m.isDrawingElementVisible([face]), m.isDrawingElementVisible([face], { showHiddenGeometry: true }));
try { m.raytest([0, 0, 0], [0, 0, 0]); } catch (error) { console.log(String(error)); }
try { m.formatLength(NaN); } catch (error) { console.log(String(error)); }
