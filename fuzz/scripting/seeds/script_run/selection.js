const m = quarvel.activeModel;
const ents = m.entities;
const face = m.operation("Square", () => ents.addRectangle([0, 0, 0], 2, 1));
const s = m.selection;
console.log(s.add(face), s.add(face), s.has(face), s.length, String(s));
for (const edge of face.outerLoop.edges) s.add(edge);
console.log(s.toArray().length, s.remove(face), s.remove(face), JSON.stringify(s));
m.undo();
console.log(s.length, m.materials.length, m.layers.length, m.definitions.length);
s.clear();
try { s.add(face); } catch (error) { console.log(String(error)); }
try { console.log(m.getMaterial("None"), m.getLayer(3)); } catch (error) { console.log(String(error)); }
