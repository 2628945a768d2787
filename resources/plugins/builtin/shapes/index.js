// Shapes: parametric boxes, cylinders, cones, tori, tubes, prisms, pyramids, domes, spheres, helices and helical
// ramps, added from dialogs and changed later in Properties. Each shape is a group that keeps its parameters.

/** @typedef {"length" | "pitch" | "integer" | "number" | "angle"} ParameterKind */
/**
 * @typedef {{ key: string, label: string, kind: ParameterKind, value: number, min?: number, max?: number }} Parameter
 */
/** @typedef {[number, number, number]} P3 */
/** @typedef {Record<string, number>} Parameters */
/**
 * @typedef {{
 *   id: string, title: string, parameters: Parameter[],
 *   check?: (values: Parameters) => string | null,
 *   build: (entities: quarvel.Entities, values: Parameters) => void
 * }} Shape
 */

/** Lengths are at least a millimetre. */
export const MIN_LENGTH = 0.001;
/** Edges between curved faces meeting at less than this are softened and smoothed. */
const SMOOTH_ANGLE = (46 * Math.PI) / 180;

/** @param {string} key @param {string} label @param {number} value @returns {Parameter} */
const length = (key, label, value) => ({ key, label, kind: "length", value, min: MIN_LENGTH });
/** @param {string} key @param {string} label @param {number} value @param {number} min @param {number} max */
const count = (key, label, value, min, max) =>
  /** @type {Parameter} */ ({ key, label, kind: "integer", value, min, max });

/**
 * Adds the polygons as one mesh, softening the edges between faces that meet at less than 46°.
 * @param {quarvel.Entities} entities
 * @param {(mesh: quarvel.MeshBuilder) => void} fill
 */
function addMesh(entities, fill) {
  const mesh = new quarvel.MeshBuilder();
  fill(mesh);
  entities.addMesh(mesh, { smoothAngle: SMOOTH_ANGLE });
}

/**
 * Points around the Z axis, counter-clockwise seen from above.
 * @param {number} radius @param {number} segments @param {number} z
 * @returns {P3[]}
 */
function ring(radius, segments, z) {
  return Array.from({ length: segments }, (_, i) => {
    const angle = (2 * Math.PI * i) / segments;
    return [radius * Math.cos(angle), radius * Math.sin(angle), z];
  });
}

/**
 * A closed band between two rings of the same count, facing outward (or inward when `inward`), plus the caps:
 * the bottom ring's cap faces down and the top ring's up. A ring of radius 0 is a point, so its side is triangles.
 * @param {quarvel.MeshBuilder} mesh
 * @param {P3[]} bottom
 * @param {P3[]} top
 * @param {boolean} inward
 */
function band(mesh, bottom, top, inward) {
  const n = bottom.length;
  for (let i = 0; i < n; i++) {
    const j = (i + 1) % n;
    const quad = [bottom[i], bottom[j], top[j], top[i]];
    const corners = quad.filter((point, index) => index === 0 || !samePoint(point, quad[index - 1]));
    if (corners.length > 3 && samePoint(corners[0], corners[corners.length - 1])) corners.pop();
    if (corners.length >= 3) mesh.addPolygon(inward ? corners.reverse() : corners);
  }
}

/** @param {readonly number[]} a @param {readonly number[]} b */
function samePoint(a, b) {
  return a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
}

/** @param {quarvel.MeshBuilder} mesh @param {P3[]} bottom @param {P3[]} top */
function caps(mesh, bottom, top) {
  mesh.addPolygon([...bottom].reverse());
  mesh.addPolygon(top);
}

/**
 * A solid of revolution from a profile of [radius, z] pairs running from the bottom up; end pairs of radius 0 close
 * it at a point, others get a flat cap.
 * @param {quarvel.Entities} entities
 * @param {[number, number][]} profile
 * @param {number} segments
 */
function revolve(entities, profile, segments) {
  addMesh(entities, (mesh) => {
    const rings = profile.map(([radius, z]) =>
      radius === 0 ? ring(0, segments, z).map(() => /** @type {P3} */ ([0, 0, z])) : ring(radius, segments, z),
    );
    for (let i = 0; i + 1 < rings.length; i++) band(mesh, rings[i], rings[i + 1], false);
    if (profile[0][0] > 0) mesh.addPolygon([...rings[0]].reverse());
    if (profile[profile.length - 1][0] > 0) mesh.addPolygon(rings[rings.length - 1]);
  });
}

/** @type {Shape[]} */
export const SHAPES = [
  {
    id: "box",
    title: "Box",
    parameters: [length("width", "Width", 1), length("depth", "Depth", 1), length("height", "Height", 1)],
    build: (entities, { width, depth, height }) =>
      addMesh(entities, (mesh) => {
        /** @type {P3[]} */
        const bottom = [[0, 0, 0], [width, 0, 0], [width, depth, 0], [0, depth, 0]];
        const top = bottom.map(([x, y]) => /** @type {P3} */ ([x, y, height]));
        band(mesh, bottom, top, false);
        caps(mesh, bottom, top);
      }),
  },
  {
    id: "cylinder",
    title: "Cylinder",
    parameters: [
      length("radius", "Radius", 0.5),
      length("height", "Height", 1),
      count("segments", "Segments", 24, 3, 360),
    ],
    build: (entities, { radius, height, segments }) => revolve(entities, [[radius, 0], [radius, height]], segments),
  },
  {
    id: "cone",
    title: "Cone",
    parameters: [
      length("radius", "Radius", 0.5),
      length("height", "Height", 1),
      count("segments", "Segments", 24, 3, 360),
    ],
    build: (entities, { radius, height, segments }) => revolve(entities, [[radius, 0], [0, height]], segments),
  },
  {
    id: "torus",
    title: "Torus",
    parameters: [
      length("outerRadius", "Outer radius", 1),
      length("profileRadius", "Profile radius", 0.25),
      count("profileSegments", "Profile segments", 12, 3, 96),
      count("ringSegments", "Ring segments", 24, 3, 96),
    ],
    check: ({ outerRadius, profileRadius }) =>
      profileRadius < outerRadius / 2 ? null : "The profile radius must be less than half the outer radius.",
    build: (entities, { outerRadius, profileRadius, profileSegments, ringSegments }) =>
      addMesh(entities, (mesh) => {
        const middle = outerRadius - profileRadius;
        // The profile circle, counter-clockwise in the (radius, z) plane so the faces turn outward.
        const profile = Array.from({ length: profileSegments }, (_, i) => {
          const angle = (2 * Math.PI * i) / profileSegments;
          return [middle + profileRadius * Math.cos(angle), profileRadius * Math.sin(angle)];
        });
        const rings = profile.map(([radius, z]) => ring(radius, ringSegments, z + profileRadius));
        for (let i = 0; i < rings.length; i++) band(mesh, rings[i], rings[(i + 1) % rings.length], false);
      }),
  },
  {
    id: "tube",
    title: "Tube",
    parameters: [
      length("radius", "Radius", 0.5),
      length("wall", "Wall", 0.05),
      length("height", "Height", 1),
      count("segments", "Segments", 24, 3, 360),
    ],
    check: ({ radius, wall }) => (wall < radius ? null : "The wall must be thinner than the radius."),
    build: (entities, { radius, wall, height, segments }) =>
      addMesh(entities, (mesh) => {
        const [outerBottom, outerTop] = [ring(radius, segments, 0), ring(radius, segments, height)];
        const [innerBottom, innerTop] = [ring(radius - wall, segments, 0), ring(radius - wall, segments, height)];
        band(mesh, outerBottom, outerTop, false);
        band(mesh, innerBottom, innerTop, true);
        band(mesh, innerTop, outerTop, true);
        band(mesh, innerBottom, outerBottom, false);
      }),
  },
  {
    id: "prism",
    title: "Prism",
    parameters: [length("radius", "Radius", 0.5), length("height", "Height", 1), count("sides", "Sides", 6, 3, 360)],
    build: (entities, { radius, height, sides }) => revolve(entities, [[radius, 0], [radius, height]], sides),
  },
  {
    id: "pyramid",
    title: "Pyramid",
    parameters: [length("radius", "Radius", 0.5), length("height", "Height", 1), count("sides", "Sides", 4, 3, 360)],
    build: (entities, { radius, height, sides }) => revolve(entities, [[radius, 0], [0, height]], sides),
  },
  {
    id: "dome",
    title: "Dome",
    parameters: [length("radius", "Radius", 0.5), count("segments", "Segments per 90°", 6, 1, 24)],
    build: (entities, { radius, segments }) => revolve(entities, sphereProfile(radius, segments, 0), segments * 4),
  },
  {
    id: "sphere",
    title: "Sphere",
    parameters: [length("radius", "Radius", 0.5), count("segments", "Segments per 90°", 6, 1, 24)],
    build: (entities, { radius, segments }) =>
      revolve(entities, sphereProfile(radius, segments, -segments), segments * 4),
  },
  {
    id: "helix",
    title: "Helix",
    parameters: [
      length("startRadius", "Start radius", 0.5),
      length("endRadius", "End radius", 0.5),
      { key: "pitch", label: "Pitch", kind: "pitch", value: 0.5 },
      { key: "turns", label: "Turns", kind: "number", value: 2, min: 0 },
      count("segments", "Segments per turn", 24, 3, 360),
      { key: "startAngle", label: "Start angle", kind: "angle", value: 0 },
    ],
    check: (values) => helixProblem(values, 0),
    build: (entities, values) => {
      entities.addCurve(helixPoints(values, values.startRadius, values.endRadius));
    },
  },
  {
    id: "helical-ramp",
    title: "Helical Ramp",
    parameters: [
      length("startRadius", "Start radius", 0.5),
      length("endRadius", "End radius", 0.5),
      length("startWidth", "Start width", 1),
      length("endWidth", "End width", 1),
      { key: "pitch", label: "Pitch", kind: "pitch", value: 2 },
      { key: "turns", label: "Turns", kind: "number", value: 1, min: 0 },
      count("segments", "Segments per turn", 24, 3, 360),
      { key: "startAngle", label: "Start angle", kind: "angle", value: 0 },
    ],
    check: (values) => helixProblem(values, Math.min(values.startWidth, values.endWidth)),
    build: (entities, values) =>
      addMesh(entities, (mesh) => {
        const inner = helixPoints(values, values.startRadius, values.endRadius);
        const outer = helixPoints(values, values.startRadius + values.startWidth, values.endRadius + values.endWidth);
        for (let i = 0; i + 1 < inner.length; i++) {
          // Two triangles per step, so each face stays flat on the twisting surface.
          mesh.addPolygon([inner[i], outer[i], outer[i + 1]]);
          mesh.addPolygon([inner[i], outer[i + 1], inner[i + 1]]);
        }
      }),
  },
];

/**
 * The [radius, z] profile of a sphere from `from` quarter-segments below the equator (0 for a dome) to the top.
 * @param {number} radius @param {number} segments per 90° @param {number} from
 * @returns {[number, number][]}
 */
function sphereProfile(radius, segments, from) {
  /** @type {[number, number][]} */
  const profile = [];
  for (let i = from; i <= segments; i++) {
    const angle = (Math.PI / 2) * (i / segments);
    const r = i === segments || i === -segments ? 0 : radius * Math.cos(angle);
    profile.push([r, radius * Math.sin(angle)]);
  }
  return profile;
}

/**
 * The points of a helix from its start to its end radius.
 * @param {Parameters} values
 * @param {number} startRadius @param {number} endRadius
 * @returns {P3[]}
 */
function helixPoints({ pitch, turns, segments, startAngle }, startRadius, endRadius) {
  const steps = Math.floor(turns * segments + 1e-9);
  return Array.from({ length: steps + 1 }, (_, i) => {
    const t = i / steps;
    const angle = startAngle + 2 * Math.PI * turns * t;
    const radius = startRadius + (endRadius - startRadius) * t;
    return [radius * Math.cos(angle), radius * Math.sin(angle), pitch * turns * t];
  });
}

/**
 * Why a helix or ramp can't be drawn, or null.
 * @param {Parameters} values
 * @param {number} width the ramp's width, 0 for a helix
 */
function helixProblem({ startRadius, endRadius, pitch, turns, segments }, width) {
  if (Math.floor(turns * segments + 1e-9) < 1) return "Too few turns to draw one segment.";
  const growth = Math.abs(endRadius - startRadius) / turns;
  if (pitch === 0 && turns > 1 && !(growth > width)) return "Without a pitch, the turns would overlap.";
  return null;
}

/** @param {string} id @returns {Shape | undefined} */
export function findShape(id) {
  return SHAPES.find((shape) => shape.id === id);
}

/** @param {Shape} shape @returns {Parameters} */
export function defaultParameters(shape) {
  return Object.fromEntries(shape.parameters.map((parameter) => [parameter.key, parameter.value]));
}

/**
 * The parameters kept for a shape, each one missing or not a finite number taken from the defaults.
 * @param {Shape} shape
 * @param {unknown} stored
 * @returns {Parameters}
 */
export function readParameters(shape, stored) {
  const values = defaultParameters(shape);
  if (stored === null || typeof stored !== "object") return values;
  const record = /** @type {Record<string, unknown>} */ (stored);
  for (const { key } of shape.parameters) {
    const value = record[key];
    if (typeof value === "number" && Number.isFinite(value)) values[key] = value;
  }
  return values;
}

/**
 * Why the shape can't be drawn with these parameters, or null when it can.
 * @param {Shape} shape
 * @param {Parameters} values
 * @returns {string | null}
 */
export function shapeProblem(shape, values) {
  for (const parameter of shape.parameters) {
    const value = values[parameter.key];
    if (parameter.kind === "length" && !(value >= MIN_LENGTH)) return `${parameter.label} must be at least 1 mm.`;
    if (parameter.kind === "integer" && !(Number.isInteger(value) && value >= (parameter.min ?? 0) &&
        value <= (parameter.max ?? Infinity))) {
      return `${parameter.label} must be a whole number from ${parameter.min} to ${parameter.max}.`;
    }
    if (parameter.kind === "number" && !(value >= (parameter.min ?? -Infinity))) {
      return `${parameter.label} must be at least ${parameter.min}.`;
    }
    if (!Number.isFinite(value)) return `${parameter.label} must be a number.`;
  }
  return shape.check?.(values) ?? null;
}

/**
 * Draws the shape into the (empty) entities of its group.
 * @param {Shape} shape @param {quarvel.Entities} entities @param {Parameters} values
 */
export function buildShape(shape, entities, values) {
  shape.build(entities, values);
}

/**
 * The parameter fields; returns the values as the user left them.
 * @param {quarvel.Ui} ui @param {Shape} shape @param {Parameters} values
 * @returns {Parameters}
 */
function parameterFields(ui, shape, values) {
  /** @type {Parameters} */
  const changed = { ...values };
  for (const parameter of shape.parameters) {
    const { key, label } = parameter;
    const options = { id: key, min: parameter.min, max: parameter.max };
    if (parameter.kind === "length" || parameter.kind === "pitch") {
      changed[key] = ui.length(label, values[key], options);
    } else if (parameter.kind === "integer") changed[key] = ui.integer(label, values[key], options);
    else if (parameter.kind === "angle") changed[key] = ui.angle(label, values[key], { id: key });
    else changed[key] = ui.number(label, values[key], options);
  }
  return changed;
}

/**
 * The group's shape and parameters, when it holds a shape's data.
 * @param {unknown} data
 * @returns {{ shape: Shape, parameters: Parameters } | null}
 */
export function readShapeData(data) {
  if (data === null || typeof data !== "object") return null;
  const record = /** @type {Record<string, unknown>} */ (data);
  const shape = typeof record.shape === "string" ? findShape(record.shape) : undefined;
  return shape === undefined ? null : { shape, parameters: readParameters(shape, record.parameters) };
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** The shape group selected alone, with its data, or null. */
  const selectedShape = () => {
    const selection = quarvel.activeModel.selection;
    const item = selection.length === 1 ? selection.at(0) : undefined;
    if (item === undefined || item.type !== "Group") return null;
    const data = readShapeData(context.entityData.get(item));
    return data === null ? null : { group: item, ...data };
  };

  /** @type {Shape} */
  let adding = SHAPES[0];
  /** @type {Parameters} */
  let draft = defaultParameters(adding);

  for (const shape of SHAPES) {
    context.registerCommand({
      id: shape.id,
      title: `${shape.title}...`,
      tip: `Adds a ${shape.title.toLowerCase()} from its parameters.`,
      run() {
        adding = shape;
        draft = readParameters(shape, context.settings.get(shape.id));
        context.showDialog({ id: "add", title: shape.title, draw: drawAddDialog });
      },
    });
  }

  /** @param {quarvel.Ui} ui */
  function drawAddDialog(ui) {
    draft = parameterFields(ui, adding, draft);
    const problem = shapeProblem(adding, draft);
    if (problem !== null) ui.text(problem, { tone: "warning" });
    ui.spacing();
    ui.row((row) => {
      if (row.button("Add", { primary: true, disabled: problem !== null })) {
        const shape = adding;
        const parameters = { ...draft };
        context.settings.set(shape.id, parameters);
        const model = quarvel.activeModel;
        const group = model.operation(`Add ${shape.title}`, () => {
          const made = model.activeEntities.addGroup();
          made.name = shape.title;
          buildShape(shape, made.entities, parameters);
          context.entityData.set(made, { shape: shape.id, parameters });
          return made;
        });
        model.selection.clear();
        model.selection.add(group);
        row.close();
      }
      if (row.button("Cancel")) row.close();
    });
  }

  // Values the user typed that can't be drawn, per group, shown until the group's stored parameters change.
  /** @type {WeakMap<quarvel.Group, { stored: string, values: Parameters }>} */
  const drafts = new WeakMap();

  context.addPropertiesSection({
    id: "shape",
    title: "Shape",
    when: () => selectedShape() !== null,
    draw(ui) {
      const selected = selectedShape();
      if (selected === null) return;
      const { group, shape, parameters } = selected;
      const stored = JSON.stringify(parameters);
      const pending = drafts.get(group);
      const shown = pending !== undefined && pending.stored === stored ? pending.values : parameters;
      ui.readOnly("Shape", shape.title);
      const values = parameterFields(ui, shape, shown);
      const problem = shapeProblem(shape, values);
      if (problem !== null) ui.text(problem, { tone: "warning" });
      if (JSON.stringify(values) === JSON.stringify(shown)) return;
      if (problem !== null) {
        drafts.set(group, { stored, values });
        return;
      }
      drafts.delete(group);
      const model = quarvel.activeModel;
      model.operation(`Change ${shape.title}`, () => {
        group.makeUnique();
        const entities = group.entities;
        for (const element of entities.toArray()) if (element.isValid) entities.erase(element);
        buildShape(shape, entities, values);
        context.entityData.set(group, { shape: shape.id, parameters: values });
      });
    },
  });
}
