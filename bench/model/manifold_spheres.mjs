// The robust-boolean reference for solid_booleans_bench: the same two sphere pairs, built as MakeSphereMesh builds
// them (the quad pair split on the same diagonals, since the library takes triangles) and the second sphere placed
// as SecondPlacement places it; union and subtract timed from the call to the result's mesh, medians of seven.
// Run: node bench/model/manifold_spheres.mjs
import Module from 'manifold-3d';

const wasm = await Module();
wasm.setup();
const { Manifold, Mesh } = wasm;

function sphereMesh(rings, segments) {
  const points = [0, 0, 1];
  for (let r = 1; r < rings; ++r) {
    const polar = (Math.PI * r) / rings;
    for (let s = 0; s < segments; ++s) {
      const azimuth = (2 * Math.PI * s) / segments;
      points.push(Math.sin(polar) * Math.cos(azimuth), Math.sin(polar) * Math.sin(azimuth), Math.cos(polar));
    }
  }
  points.push(0, 0, -1);
  const south = points.length / 3 - 1;
  const at = (ring, segment) => 1 + (ring - 1) * segments + (segment % segments);
  const triangles = [];
  for (let s = 0; s < segments; ++s) {
    triangles.push(0, at(1, s), at(1, s + 1));
    for (let r = 1; r + 1 < rings; ++r) {
      triangles.push(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      triangles.push(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
    triangles.push(south, at(rings - 1, s + 1), at(rings - 1, s));
  }
  return { points, triangles };
}

// Turned about x by 0.3, then y by 0.2, then z by 0.1 radians, then moved by (0.5, 0.3, 0.2).
function placeSecond([x, y, z]) {
  const turn = (a, b, angle) => [a * Math.cos(angle) - b * Math.sin(angle), a * Math.sin(angle) + b * Math.cos(angle)];
  [y, z] = turn(y, z, 0.3);
  [z, x] = turn(z, x, 0.2);
  [x, y] = turn(x, y, 0.1);
  return [x + 0.5, y + 0.3, z + 0.2];
}

function manifoldOf({ points, triangles }, place) {
  const placed = new Float32Array(points.length);
  for (let i = 0; i < points.length; i += 3) placed.set(place(points.slice(i, i + 3)), i);
  const mesh = new Mesh({ numProp: 3, vertProperties: placed, triVerts: Uint32Array.from(triangles) });
  mesh.merge();
  const solid = new Manifold(mesh);
  if (solid.status() !== 'NoError') throw new Error(`sphere refused: ${solid.status()}`);
  return solid;
}

const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];

for (const [label, rings] of [['triangles', 51], ['quads', 100]]) {
  const sphere = sphereMesh(rings, 100);
  const first = manifoldOf(sphere, (p) => p);
  const second = manifoldOf(sphere, placeSecond);
  for (const [name, run] of [['union', () => first.add(second)], ['subtract', () => first.subtract(second)]]) {
    const times = [];
    let result;
    for (let i = 0; i < 7; ++i) {
      const start = performance.now();
      result = run();
      result.getMesh();
      times.push(performance.now() - start);
    }
    console.log(`manifold ${name} ${label}: ${median(times).toFixed(1)} ms, ` +
                `${result.numTri()} triangles, volume ${result.volume().toFixed(6)}`);
  }
}
