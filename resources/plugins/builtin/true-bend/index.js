// True Bend: bends a group or component along its red axis, to a typed angle or a dragged amount, as a true arc
// or one straight piece per segment.

/**
 * The bend's frame in the contents' own coordinates: the reference runs along X from `start` for `length`, at
 * height `z0` and across position `y0`; the bend turns towards −Y (the front, where the handle is).
 * @typedef {{ start: number, length: number, y0: number, z0: number }} BendFrame
 * @typedef {{ angle?: number, segments?: number, error?: string }} TypedBend
 *   what typed text asks for: an angle in degrees, a segment count, or why it can't be used
 */

export const MIN_SEGMENTS = 2;
export const MAX_SEGMENTS = 360;
export const DEFAULT_SUBDIVISIONS = 24;

/**
 * Reads typed text: a segment count such as "24s" (kept within 2 to 360), an angle in degrees above 0 and at most
 * 360 ("deg" or "°" allowed, a comma as the decimal mark), or a length the handle moves, capped at the full
 * circle.
 * @param {string} text
 * @param {number} referenceLength the reference line's length, which a full circle takes
 * @param {(text: string) => number | null} parseLength the model's length reader
 * @returns {TypedBend}
 */
export function parseBendValue(text, referenceLength, parseLength) {
  const trimmed = text.trim();
  const refused = { error: `Can't bend by "${text}".` };
  const segments = /^(\d+)\s*s$/i.exec(trimmed);
  if (segments !== null) {
    return { segments: Math.min(MAX_SEGMENTS, Math.max(MIN_SEGMENTS, Number(segments[1]))) };
  }
  const angle = /^([+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+))\s*(?:deg|°)?$/i.exec(trimmed);
  if (angle !== null) {
    const degrees = Number(angle[1].replace(",", "."));
    return degrees > 0 && degrees <= 360 ? { angle: degrees } : refused;
  }
  const length = parseLength(trimmed.replace(",", "."));
  if (length === null || !(length > 0) || !(referenceLength > 0)) return refused;
  return { angle: angleForOffset(length, referenceLength) };
}

/**
 * The bend's angle in degrees for a handle moved `offset` towards the front: a full circle moves it by the
 * reference length over π.
 * @param {number} offset
 * @param {number} referenceLength
 */
export function angleForOffset(offset, referenceLength) {
  if (!(referenceLength > 0)) return 0;
  return Math.max(0, Math.min(360, (360 * offset * Math.PI) / referenceLength));
}

/** The radius of the bend, or null when straight. @param {number} degrees @param {number} referenceLength */
export function bendRadius(degrees, referenceLength) {
  return degrees > 0 ? referenceLength / ((degrees * Math.PI) / 180) : null;
}

/**
 * Where a point of the contents goes: along the arc for a true bend, or on the chord of its slice when segmented.
 * @param {readonly [number, number, number]} point
 * @param {BendFrame} frame
 * @param {number} degrees
 * @param {number} segments
 * @param {boolean} segmented
 * @returns {[number, number, number]}
 */
export function bendPoint([x, y, z], frame, degrees, segments, segmented) {
  const radius = bendRadius(degrees, frame.length);
  if (radius === null) return [x, y, z];
  const h = y - frame.y0;
  const s = Math.min(Math.max(x - frame.start, 0), frame.length);
  // Beyond either end the contents continue straight along the end's tangent.
  const beyond = x - frame.start - s;
  /** @param {number} along @returns {[number, number]} the arc's point and its outward direction at `along` */
  const arc = (along) => {
    const phi = along / radius;
    return [frame.start + (radius + h) * Math.sin(phi), frame.y0 - radius + (radius + h) * Math.cos(phi)];
  };
  let position;
  if (!segmented) {
    position = arc(s);
  } else {
    const step = frame.length / segments;
    const slice = Math.min(segments - 1, Math.floor(s / step));
    const t = (s - slice * step) / step;
    const [a, b] = [arc(slice * step), arc((slice + 1) * step)];
    position = [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];
  }
  if (beyond !== 0) {
    const phi = (beyond > 0 ? frame.length : 0) / radius;
    position = [position[0] + beyond * Math.cos(phi), position[1] - beyond * Math.sin(phi)];
  }
  return [position[0], position[1], z];
}

/**
 * The reference of the contents: along X through their origin, clamped into their bounds.
 * @param {quarvel.BoundingBox} bounds
 * @returns {BendFrame}
 */
export function bendFrame(bounds) {
  const clamp = (/** @type {number} */ v, /** @type {number} */ lo, /** @type {number} */ hi) =>
    Math.min(Math.max(v, lo), hi);
  return {
    start: bounds.min.x,
    length: bounds.max.x - bounds.min.x,
    y0: clamp(0, bounds.min.y, bounds.max.y),
    z0: clamp(0, bounds.min.z, bounds.max.z),
  };
}

/** @param {quarvel.Group | quarvel.ComponentInstance} container */
function contentsOf(container) {
  return container.type === "Group" ? container.entities : container.definition.entities;
}

/**
 * Makes the container and every container nested in it unique, so the bend changes no other copy.
 * @param {quarvel.Group | quarvel.ComponentInstance} container
 */
function makeAllUnique(container) {
  container.makeUnique();
  for (const element of contentsOf(container)) {
    if (element.type === "Group" || element.type === "ComponentInstance") makeAllUnique(element);
  }
}

/**
 * Cuts the contents by the planes where the bend frame's x is each cut; returns the edges the cuts made. The
 * contents may sit in the frame under any placement (`toFrame`), as nested containers do. Cross sections of closed
 * shapes, made only of cut edges, are erased with the cutter, and loose edges crossing a plane are split by hand.
 * @param {quarvel.Entities} entities
 * @param {readonly number[]} cuts
 * @param {quarvel.Transformation} toFrame maps these contents into the frame
 */
function cutAt(entities, cuts, toFrame) {
  /** @type {Set<quarvel.Edge>} */
  const cutEdges = new Set();
  const bounds = entities.bounds;
  if (bounds === null) return [];
  // The frame's x of a point here is a · p + b.
  const a = new quarvel.Vector3d(toFrame.xAxis.x, toFrame.yAxis.x, toFrame.zAxis.x);
  const b = toFrame.origin.x;
  if (!(a.length > 0)) return [];
  /** @param {quarvel.Point3d} p */
  const along = (p) => a.dot(p) + b;
  const tolerance = 1e-9 * a.length;
  // Two directions in the planes, and a cutter large enough to cross all of the contents.
  const normal = a.normalize();
  const helper = Math.abs(normal.z) < 0.9 ? new quarvel.Vector3d(0, 0, 1) : new quarvel.Vector3d(1, 0, 0);
  const u = normal.cross(helper).normalize();
  const v = normal.cross(u);
  const size = 2 * Math.max(1, bounds.diagonal);
  for (const x of cuts) {
    const loose = new Set(entities.ofType("Edge").filter((edge) => edge.faces.length === 0));
    for (const edge of loose) {
      const [fa, fb] = [along(edge.start.position) - x, along(edge.end.position) - x];
      if (fa * fb < 0) entities.splitEdge(edge, fa / (fa - fb));
    }
    const centre = bounds.center;
    const middle = centre.offset(a.scale((x - along(centre)) / a.dot(a)));
    const corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]].map(([s, t]) =>
      middle.offset(u.scale(s * size)).offset(v.scale(t * size)));
    const faces = entities.ofType("Face");
    const cutter = entities.addFace(corners);
    for (const edge of entities.intersectWith(faces, [cutter])) cutEdges.add(edge);
    // The cutter, now in pieces, and the cross sections of closed shapes are the new faces in the plane: they all
    // go, and so do the edges they leave loose.
    /** @param {quarvel.Point3d} p */
    const onPlane = (p) => Math.abs(along(p) - x) <= tolerance;
    const before = new Set(faces);
    for (const face of entities.ofType("Face")) {
      if (!before.has(face) && face.outerLoop.edgeUses.every((use) => onPlane(use.start.position))) {
        entities.erase(face);
      }
    }
    const stray = entities.ofType("Edge").filter((edge) => edge.faces.length === 0 && !loose.has(edge) &&
      onPlane(edge.start.position) && onPlane(edge.end.position));
    if (stray.length > 0) entities.eraseEdges(stray);
  }
  return [...cutEdges].filter((edge) => edge.isValid);
}

/**
 * Bends the container in place, inside an open operation.
 * @param {quarvel.Group | quarvel.ComponentInstance} container
 * @param {number} degrees
 * @param {number} segments
 * @param {{ segmented: boolean, softSmooth: boolean }} options
 */
export function bend(container, degrees, segments, options) {
  makeAllUnique(container);
  const entities = contentsOf(container);
  const bounds = entities.bounds;
  if (bounds === null || !(bounds.max.x - bounds.min.x > 0)) throw new Error("it has no length along its red axis");
  const frame = bendFrame(bounds);
  const cuts = Array.from({ length: segments - 1 }, (_, i) => frame.start + (frame.length * (i + 1)) / segments);
  // The contents and every container nested in them are cut, each in its own coordinates.
  /** @param {quarvel.Entities} context @param {quarvel.Transformation} toFrame */
  const cut = (context, toFrame) => {
    for (const edge of cutAt(context, cuts, toFrame)) {
      if ((!options.segmented || options.softSmooth) && edge.isValid && edge.faces.length === 2) {
        edge.soft = true;
        edge.smooth = true;
      }
    }
    for (const element of context) {
      if (element.type === "Group" || element.type === "ComponentInstance") {
        cut(contentsOf(element), toFrame.multiply(element.transformation));
      }
    }
  };
  cut(entities, new quarvel.Transformation());
  /** @param {quarvel.Entities} context @param {quarvel.Transformation} toFrame */
  const move = (context, toFrame) => {
    const back = toFrame.inverse();
    const vertices = context.vertices;
    const offsets = vertices.map((vertex) => {
      const here = vertex.position.transform(toFrame);
      const there = new quarvel.Point3d(...bendPoint(here.toArray(), frame, degrees, segments, options.segmented));
      return vertex.position.vectorTo(there.transform(back));
    });
    if (vertices.length > 0) context.moveVertices(vertices, offsets);
    for (const element of context) {
      if (element.type === "Group" || element.type === "ComponentInstance") {
        move(contentsOf(element), toFrame.multiply(element.transformation));
      }
    }
  };
  move(entities, new quarvel.Transformation());
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @type {quarvel.Group | quarvel.ComponentInstance | null} */
  let target = null;
  let degrees = 0;
  /** @type {number | null} */
  let typedSegments = null;
  /** @type {quarvel.Point3d | null} where the drag started, in the active context's coordinates */
  let dragFrom = null;

  const subdivisions = () => {
    const value = context.settings.get("subdivisions");
    return typeof value === "number" && Number.isInteger(value) && value >= MIN_SEGMENTS && value <= MAX_SEGMENTS
      ? value : DEFAULT_SUBDIVISIONS;
  };
  const segmented = () => context.settings.get("segmented") !== false;
  const softSmooth = () => context.settings.get("softSmooth") !== false;
  const segments = () => typedSegments ?? subdivisions();

  const pickTarget = () => {
    const selection = quarvel.activeModel.selection;
    const item = selection.length === 1 ? selection.at(0) : undefined;
    target = item !== undefined && (item.type === "Group" || item.type === "ComponentInstance") ? item : null;
  };
  const frame = () => {
    if (target === null || !target.isValid) return null;
    const bounds = contentsOf(target).bounds;
    return bounds === null ? null : bendFrame(bounds);
  };
  const reset = () => {
    degrees = 0;
    typedSegments = null;
    dragFrom = null;
    show();
  };
  const show = () => {
    tool.measurement = { label: "Angle", value: `${degrees.toFixed(1)}°` };
    tool.status = target === null ? "Select or click a group or component to bend."
      : "Drag the handle or type an angle, a length or a segment count such as 24s; Enter bends.";
  };
  const apply = () => {
    if (target === null || !(degrees > 0)) return;
    const bent = target;
    try {
      quarvel.activeModel.operation("Bend", () =>
        bend(bent, degrees, segments(), { segmented: segmented(), softSmooth: softSmooth() }));
    } catch (error) {
      context.showMessage(`Can't bend it: ${error instanceof Error ? error.message : String(error)}`);
      return;
    }
    reset();
  };

  const refresh = () => {
    if (target !== null && !target.isValid) target = null;
  };
  context.onModelChanged(refresh);
  context.onActiveContextChanged(() => {
    target = null;
    reset();
  });
  context.onDocumentOpened(() => {
    target = null;
    reset();
  });

  const tool = context.registerTool({
    id: "bend",
    title: "True Bend",
    tip: "Bends a group or component along its red axis.",
    activate() {
      pickTarget();
      reset();
    },
    onMouseDown(event) {
      if (target === null) {
        const path = event.picked?.path ?? [];
        const picked = path[quarvel.activeModel.activePath.length] ?? null;
        if (picked !== null) {
          target = picked;
          reset();
        }
        return;
      }
      dragFrom = event.point === null ? null : event.point.position;
    },
    onMouseMove(event) {
      const f = frame();
      if (dragFrom === null || f === null || event.point === null || target === null) return;
      // The handle moves towards the front: down the green axis of the contents, in the active context.
      const green = target.transformation.yAxis.normalize();
      const moved = event.point.position.vectorTo(dragFrom).dot(green);
      degrees = angleForOffset(moved, f.length * target.transformation.xAxis.length);
      show();
    },
    onMouseUp() {
      dragFrom = null;
    },
    onDoubleClick: apply,
    onKeyDown(event) {
      if (event.key === "Enter" || event.key === "Return") apply();
    },
    onValue(event) {
      const f = frame();
      if (f === null) return;
      // The typed text comes first; a host that hands over the event alone carries it as `text`.
      const value = /** @type {unknown} */ (event);
      const text = typeof value === "string" ? value : event.text ?? "";
      const typed = parseBendValue(text, f.length, (t) => quarvel.activeModel.parseLength(t));
      if (typed.error !== undefined) {
        tool.status = typed.error;
        context.showMessage(typed.error);
        return;
      }
      if (typed.segments !== undefined) typedSegments = typed.segments;
      if (typed.angle !== undefined) degrees = typed.angle;
      show();
    },
    onCancel: reset,
    draw(view) {
      const f = frame();
      if (f === null || target === null) return;
      const t = target.transformation;
      const point = (/** @type {[number, number, number]} */ p) => new quarvel.Point3d(...p).transform(t);
      view.lines([point([f.start, f.y0, f.z0]), point([f.start + f.length, f.y0, f.z0])], {
        color: { r: 0.1, g: 0.7, b: 0.2, a: 1 },
        width: 2,
      });
      const bounds = /** @type {quarvel.BoundingBox} */ (contentsOf(target).bounds);
      const radius = bendRadius(degrees, f.length);
      const offset = radius === null ? 0 : (degrees / 360) * (f.length / Math.PI);
      view.points([point([f.start + f.length / 2, bounds.min.y - offset, f.z0])], {
        color: { r: 0.85, g: 0.1, b: 0.1, a: 1 },
      });
      if (radius === null) return;
      const edges = contentsOf(target).ofType("Edge");
      const bent = edges.flatMap((edge) => {
        const ends = [edge.start.position, edge.end.position].map((p) =>
          point(bendPoint(p.toArray(), f, degrees, segments(), segmented())));
        return ends;
      });
      view.lines(bent, { color: { r: 0.55, g: 0, b: 0, a: 1 } });
    },
    options(ui) {
      const f = frame();
      const count = ui.integer("Subdivisions", segments(), { min: MIN_SEGMENTS, max: MAX_SEGMENTS });
      if (count !== segments() && count >= MIN_SEGMENTS && count <= MAX_SEGMENTS) {
        typedSegments = null;
        context.settings.set("subdivisions", count);
      }
      const isSegmented = ui.checkbox("Segmented", segmented());
      if (isSegmented !== segmented()) context.settings.set("segmented", isSegmented);
      const soften = ui.checkbox("Soften segment edges", softSmooth(), { disabled: !segmented() });
      if (soften !== softSmooth()) context.settings.set("softSmooth", soften);
      ui.readOnly("Angle", `${degrees.toFixed(1)}°`);
      const radius = f === null ? null : bendRadius(degrees, f.length);
      ui.readOnly("Radius", radius === null ? "Straight" : quarvel.activeModel.formatLength(radius));
      ui.row((row) => {
        if (row.button("Bend", { primary: true, disabled: target === null || !(degrees > 0) })) apply();
        if (row.button("Reset")) reset();
      });
    },
  });
}
