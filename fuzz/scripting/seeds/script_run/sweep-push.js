const model = quarvel.activeModel;
const ents = model.entities;
const profile = model.operation("Profile", () => ents.addFace([[141, 0, 0], [142, 0, 0], [142, 0, 1], [141, 0, 1]]));
const path = [0, 1, 2, 3].map((i) => [140 + Math.cos(i * Math.PI / 2), Math.sin(i * Math.PI / 2), 0]);
path.push(path[0]);
model.operation("Sweep", () => profile.sweep(path));
const lid = model.operation("Lid", () => ents.addFace([[150, 0, 0], [151, 0, 0], [151, 1, 0], [150, 1, 0]]));
const cap = model.operation("Push", () => lid.extrude(1));
console.log(profile.isDeleted, cap === null, model.operation("Pull", () => cap.extrude(-1)));
