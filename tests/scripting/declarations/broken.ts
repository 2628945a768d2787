// Mistakes the declarations catch before a script runs.
const corner: quarvel.Point3dLike = "1, 2, 3";
const edge = new quarvel.Edge();
quarvel.activeModel.entities.addFace([corner, [1, 0, 0], [0, 1, 0]]);
console.log(edge.length);
