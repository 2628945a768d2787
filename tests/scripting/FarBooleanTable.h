// A script that draws seeded operand pairs at several distances from the origin and sets each boolean's result
// against its twin at the origin. The text that runs it first defines `seed`, `pairs` (random sphere pairs, 24 to 96
// segments, of quads or of triangles), `prismSides` (a box minus an upright prism of each count of sides), `chain`
// (unions of 48-segment spheres in a row, none for 0), `distances` and `report(name, x, far, faults, volume)`, called
// for each result with its measures (`refused` holding the message of a boolean refused), what sets it apart from
// its twin (none when nothing) and its volume's relative difference.
#pragma once

#include <string>

namespace scripting::testing {

// `measure(group)`: a boolean result's counts, its edges under 1e-6 m, and how its faces' triangles cover it.
inline constexpr const char* kFarResultMeasure = R"(
const key = (p) => `${p.x},${p.y},${p.z}`;
const measure = (group) => {
  const faces = group.entities.ofType('Face');
  const edges = group.entities.ofType('Edge');
  let uncovered = 0;
  const sides = new Map();
  for (const face of faces) {
    const triangles = face.triangles;
    // Each triangle's area along the face's normal: far out a face's corners are flat only to their rounding, and
    // a sliver's area off the face's plane covers none of it.
    const normal = face.normal;
    const covered = triangles.reduce((sum, [a, b, c]) => sum + a.vectorTo(b).cross(a.vectorTo(c)).dot(normal) / 2, 0);
    if (!(Math.abs(covered - face.area) <= 1e-9 * face.area)) uncovered++;
    for (const corners of triangles) {
      for (let k = 0; k < 3; k++) {
        const side = key(corners[k]) + '|' + key(corners[(k + 1) % 3]);
        sides.set(side, (sides.get(side) ?? 0) + 1);
      }
    }
  }
  let open = 0;
  for (const [side, count] of sides) {
    const [from, to] = side.split('|');
    if ((sides.get(to + '|' + from) ?? 0) !== count) open++;
  }
  const vertices = new Set();
  for (const edge of edges) { vertices.add(key(edge.start.position)); vertices.add(key(edge.end.position)); }
  return { faces: faces.length, edges: edges.length, vertices: vertices.size,
    short: edges.filter((edge) => edge.length < 1e-6).length, uncovered, open, volume: group.volume,
    solid: group.isSolid };
};
)";

// `measure` comes first because `run` calls it. All random numbers are drawn while the cases are
// listed, none inside `draw`, so a case has the same shape at each distance and at its twin. The
// chain reseeds with seed + 1, which makes its steps independent of `pairs`. Doubles hold
// multiples of 2^-30 exactly up to 2^23 m, so whole-metre distances below that add no rounding to
// gridded corners. `run` erases a result once measured, so the next is drawn without it. The
// volume test is written as !(volume <= 1e-9) so that NaN counts as a fault.
inline const std::string kFarBooleanTable = std::string(kFarResultMeasure) + R"(
const m = quarvel.activeModel; const ents = m.entities;
let state = 0;
const random = () => {
  state = (state + 0x6d2b79f5) | 0;
  let t = Math.imul(state ^ (state >>> 15), 1 | state);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
// On a grid of 2^-30 m, so that far out the operands' centres and the corners drawn about them are exact translates
// of those at the origin.
const grid = (value) => Math.round(value * 2 ** 30) / 2 ** 30;
// A sphere of triangles: each quad of the latitude and longitude net split along one diagonal.
const triangleSphere = (centre, radius, segments) => {
  const group = ents.addGroup();
  const mesh = new quarvel.MeshBuilder();
  const rows = Math.max(2, Math.floor(segments / 2));
  const at = (i, j) => {
    if (i === 0 || i === rows) return [centre[0], centre[1], centre[2] + (i === 0 ? radius : -radius)];
    const polar = (Math.PI * i) / rows, around = (2 * Math.PI * (j % segments)) / segments;
    const ring = radius * Math.sin(polar);
    return [centre[0] + grid(ring * Math.cos(around)), centre[1] + grid(ring * Math.sin(around)),
      centre[2] + grid(radius * Math.cos(polar))];
  };
  for (let i = 0; i < rows; i++) {
    for (let j = 0; j < segments; j++) {
      const a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i > 0) mesh.addPolygon([a, b, d]);
      if (i < rows - 1) mesh.addPolygon([b, c, d]);
    }
  }
  group.entities.addMesh(mesh);
  return group;
};
// An upright prism of `sides` sides from z0 to z1 about (cx, cy).
const prism = (cx, cy, radius, z0, z1, sides) => {
  const group = ents.addGroup();
  const mesh = new quarvel.MeshBuilder();
  const ring = (z) => Array.from({ length: sides }, (_, k) => {
    const around = (2 * Math.PI * k) / sides;
    return [cx + grid(radius * Math.cos(around)), cy + grid(radius * Math.sin(around)), z];
  });
  const low = ring(z0), high = ring(z1);
  mesh.addPolygon([...low].reverse());
  mesh.addPolygon(high);
  for (let k = 0; k < sides; k++) mesh.addPolygon([low[k], low[(k + 1) % sides], high[(k + 1) % sides], high[k]]);
  group.entities.addMesh(mesh);
  return group;
};
const sphere = (centre, radius, segments, triangles) =>
  triangles ? triangleSphere(centre, radius, segments) : ents.addSphere(centre, radius, { segments });
// Each case draws its operands at distance x and returns the result.
const cases = [];
state = seed;
for (let n = 0; n < pairs; n++) {
  const segments = [24 + Math.floor(random() * 73), 24 + Math.floor(random() * 73)];
  const triangles = random() < 0.5;
  const radii = [grid(0.5 + random()), grid(0.5 + random())];
  const centre = [grid(random() * 4), grid(random() * 4), grid(random() * 4)];
  const direction = [random() - 0.5, random() - 0.5, random() - 0.5];
  const length = Math.hypot(...direction);
  const apart = (radii[0] + radii[1]) * (0.2 + 0.7 * random());
  const other = centre.map((c, k) => grid(c + (direction[k] / length) * apart));
  cases.push({ name: `pair ${n} (${segments.join('/')}${triangles ? ' triangles' : ''})`, draw: (x) => ents.union([
    sphere([x + centre[0], centre[1], centre[2]], radii[0], segments[0], triangles),
    sphere([x + other[0], other[1], other[2]], radii[1], segments[1], triangles)]) });
}
for (const sides of prismSides) {
  cases.push({ name: `box minus a ${sides}-sided prism`, draw: (x) => ents.subtract(
    ents.addBox([x + 0.25, 0.125, 0], 2, 1.5, 1),
    prism(x + 1.25 + 2 ** -10, 0.875 + 2 ** -11, 0.5, -0.5, 1.5, sides)) });
}
if (chain > 0) {
  state = seed + 1;
  const steps = Array.from({ length: chain },
    () => [grid(0.8 + 0.6 * random()), grid(random() - 0.5), grid(random() - 0.5)]);
  cases.push({ name: `chain of ${chain} unions`, draw: (x) => {
    let at = [x - 30, 0, 0];
    let joined = ents.addSphere(at, 1, { segments: 48 });
    for (const step of steps) {
      at = at.map((c, k) => c + step[k]);
      joined = ents.union([joined, ents.addSphere(at, 1, { segments: 48 })]);
    }
    return joined;
  } });
}
// A refused boolean rolls back and is measured by its message alone.
const run = (draw, x) => {
  let result;
  try {
    result = m.operation('Case', () => draw(x));
  } catch (error) {
    return { refused: String(error).split('\n')[0] };
  }
  const measured = measure(result);
  m.operation('Erase', () => ents.erase(result));
  return measured;
};
for (const { name, draw } of cases) {
  const twin = run(draw, 0);
  for (const x of distances) {
    const far = x === 0 ? twin : run(draw, x);
    if (far.refused || twin.refused) {
      const faults = far.refused === twin.refused ? [] : [`${far.refused ?? 'made'} against ${twin.refused ?? 'made'}`];
      report(name, x, far, faults, 0);
      continue;
    }
    const faults = [];
    for (const count of ['faces', 'edges', 'vertices']) {
      if (far[count] !== twin[count]) faults.push(`${far[count]} ${count} against ${twin[count]}`);
    }
    if (far.short > twin.short) faults.push(`${far.short - twin.short} more edges under 1e-6 m`);
    if (far.uncovered > 0) faults.push(`${far.uncovered} faces uncovered`);
    if (far.open > 0) faults.push(`${far.open} open sides`);
    if (!far.solid) faults.push('not solid');
    const volume = Math.abs(far.volume - twin.volume) / twin.volume;
    if (!(volume <= 1e-9)) faults.push(`volume off by ${volume}`);
    report(name, x, far, faults, volume);
  }
}
)";

}  // namespace scripting::testing
