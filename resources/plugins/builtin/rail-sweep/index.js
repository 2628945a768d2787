// Rail Sweep: sweeps a surface from a start profile to an end profile along two rails. At each section the rails
// give the profile its place, its turn and its width.

/** @typedef {[number, number, number]} P3 */
/** @typedef {{ points: P3[], closed: boolean }} Path a profile or a rail: its points in order */
/** @typedef {{ sections: number, scaleHeight: boolean, cap: boolean, smooth: boolean }} SweepOptions */

export const MAX_SECTIONS = 1000;
/** @type {SweepOptions} */
export const DEFAULT_OPTIONS = { sections: 0, scaleHeight: true, cap: true, smooth: true };

/** @param {P3} a @param {P3} b @returns {P3} */
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
/** @param {P3} a @param {P3} b @returns {P3} */
const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
/** @param {P3} a @param {number} k @returns {P3} */
const mul = (a, k) => [a[0] * k, a[1] * k, a[2] * k];
/** @param {P3} a @param {P3} b */
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
/** @param {P3} a @param {P3} b @returns {P3} */
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
/** @param {P3} a */
const norm = (a) => Math.hypot(a[0], a[1], a[2]);
/** @param {P3} a @returns {P3} */
const unit = (a) => {
  const n = norm(a);
  return n > 0 ? mul(a, 1 / n) : [0, 0, 0];
};
/** @param {P3} a @param {P3} b @param {number} t @returns {P3} */
const lerp = (a, b, t) => add(a, mul(sub(b, a), t));

/**
 * Reads a typed section count: a whole number, optionally followed by "s", at most 1000; 0 places a section at
 * each rail point. Null for other text.
 * @param {string} text
 */
export function parseSections(text) {
  const match = /^(\d+)\s*s?$/i.exec(text.trim());
  if (match === null) return null;
  const count = Number(match[1]);
  return count <= MAX_SECTIONS ? count : null;
}

/** The segments of a path, closing it when closed. @param {Path} path @returns {[P3, P3][]} */
function segments(path) {
  const { points, closed } = path;
  /** @type {[P3, P3][]} */
  const list = [];
  for (let i = 0; i + 1 < points.length; i++) list.push([points[i], points[i + 1]]);
  if (closed && points.length > 2) list.push([points[points.length - 1], points[0]]);
  return list;
}

/** @param {Path} path */
function pathLength(path) {
  return segments(path).reduce((sum, [a, b]) => sum + norm(sub(b, a)), 0);
}

/**
 * The point of the path nearest to `point`: its distance and where it lies, as a length along the path.
 * @param {Path} path @param {P3} point
 */
function nearest(path, point) {
  let best = { distance: Infinity, along: 0 };
  let along = 0;
  for (const [a, b] of segments(path)) {
    const ab = sub(b, a);
    const length = norm(ab);
    const t = length > 0 ? Math.min(1, Math.max(0, dot(sub(point, a), ab) / (length * length))) : 0;
    const distance = norm(sub(point, lerp(a, b, t)));
    if (distance < best.distance) best = { distance, along: along + t * length };
    along += length;
  }
  return best;
}

/** The point at a length along the path. @param {Path} path @param {number} along @returns {P3} */
function pointAt(path, along) {
  let walked = 0;
  const list = segments(path);
  for (const [index, [a, b]] of list.entries()) {
    const length = norm(sub(b, a));
    if (along <= walked + length || index === list.length - 1) {
      return length > 0 ? lerp(a, b, Math.min(1, Math.max(0, (along - walked) / length))) : a;
    }
    walked += length;
  }
  return list.length > 0 ? list[list.length - 1][1] : path.points[0];
}

/** Lengths along the path of its corners. @param {Path} path */
function cornerLengths(path) {
  const lengths = [0];
  for (const [a, b] of segments(path)) lengths.push(lengths[lengths.length - 1] + norm(sub(b, a)));
  return lengths;
}

/**
 * Cuts a profile at the two rail touches into parts, each as fractions of its own length at the corners inside.
 * The parts run in the profile's order; an open profile has up to three, a closed one two.
 * @param {Path} profile @param {number} first @param {number} second lengths along it where the rails touch
 * @returns {{ from: number, to: number, corners: number[] }[]}
 */
function profileParts(profile, first, second) {
  const total = pathLength(profile);
  const corners = cornerLengths(profile);
  const [lo, hi] = first <= second ? [first, second] : [second, first];
  const spans = profile.closed ? [[lo, hi], [hi, lo + total]] : [[0, lo], [lo, hi], [hi, total]];
  return spans.map(([from, to]) => ({
    from,
    to,
    corners: corners
      .flatMap((c) => (profile.closed ? [c, c + total] : [c]))
      .filter((c) => c > from + 1e-12 && c < to - 1e-12)
      .map((c) => (c - from) / (to - from)),
  }));
}

/**
 * Both profiles resampled at each other's corners, part by part between the rail touches, so their points pair up.
 * @param {Path} start @param {Path} end
 * @param {[number, number]} startTouches @param {[number, number]} endTouches lengths along each profile
 * @returns {[P3[], P3[]]}
 */
export function pairProfiles(start, end, startTouches, endTouches) {
  const startParts = profileParts(start, ...startTouches);
  const endParts = profileParts(end, ...endTouches);
  const [startTotal, endTotal] = [pathLength(start), pathLength(end)];
  /** @type {P3[]} */
  const a = [];
  /** @type {P3[]} */
  const b = [];
  startParts.forEach((part, index) => {
    const other = endParts[index];
    const fractions = [...new Set([0, ...part.corners, ...other.corners].map((f) => Math.round(f * 1e9) / 1e9))]
      .sort((x, y) => x - y);
    for (const f of fractions) {
      if ((part.to - part.from) === 0 && (other.to - other.from) === 0 && f > 0) continue;
      a.push(pointAt(start, (part.from + f * (part.to - part.from)) % (startTotal || 1)));
      b.push(pointAt(end, (other.from + f * (other.to - other.from)) % (endTotal || 1)));
    }
  });
  if (!start.closed) {
    a.push(pointAt(start, startTotal));
    b.push(pointAt(end, endTotal));
  }
  return [a, b];
}

/**
 * The sections of the sweep, or the reason it can't be made. Passing the start profile as the end profile sweeps
 * that one profile, the rails' far ends free.
 * @param {Path} start @param {Path} end @param {Path} rail1 @param {Path} rail2
 * @param {SweepOptions} options
 * @returns {{ sections: P3[][], closed: boolean } | { error: string }}
 */
export function sweepSections(start, end, rail1, rail2, options) {
  if (start.closed !== end.closed) return { error: "Both profiles must be closed, or both open." };
  const rails = [rail1, rail2];
  if (rails.some((rail) => rail.closed || rail.points.length < 2)) {
    return { error: "A rail must be open, from one profile to the other." };
  }
  if (rails.some((rail) => !(pathLength(rail) > 0))) return { error: "A rail has no length." };

  const single = start === end;
  // Each rail runs from the start profile to the end profile.
  /** @type {{ rail: Path, startAlong: number, endAlong: number }[]} */
  const oriented = [];
  for (const [index, rail] of rails.entries()) {
    const ends = [rail.points[0], rail.points[rail.points.length - 1]];
    const width = norm(sub(rail1.points[0], rail2.points[0]));
    const tolerance = Math.max(1e-6, width / 100);
    const touch = (/** @type {Path} */ profile, /** @type {P3} */ point) => {
      const found = nearest(profile, point);
      return found.distance <= tolerance ? found.along : null;
    };
    let [first, last] = ends;
    if (touch(start, first) === null && touch(start, last) !== null) [first, last] = [last, first];
    const points = first === ends[0] ? rail.points : [...rail.points].reverse();
    const startAlong = touch(start, first);
    if (startAlong === null) return { error: `Rail ${index + 1} doesn't touch the start profile.` };
    const endAlong = single ? startAlong : touch(end, last);
    if (endAlong === null) return { error: `Rail ${index + 1} doesn't touch the end profile.` };
    oriented.push({ rail: { points, closed: false }, startAlong, endAlong });
  }
  const [r1, r2] = oriented;
  const sameTouch = (/** @type {Path} */ profile, /** @type {number} */ a, /** @type {number} */ b) =>
    norm(sub(pointAt(profile, a), pointAt(profile, b))) <= 1e-9;
  if (sameTouch(start, r1.startAlong, r2.startAlong) || sameTouch(end, r1.endAlong, r2.endAlong)) {
    return { error: "The rails must touch each profile at two different points." };
  }

  const [startPoints, endPoints] = pairProfiles(start, end, [r1.startAlong, r2.startAlong], [r1.endAlong, r2.endAlong]);
  // Each profile point in the frame of its rail points: along the rail-to-rail line, and across it.
  const [length1, length2] = [pathLength(r1.rail), pathLength(r2.rail)];
  const frameAt = (/** @type {number} */ f) => {
    const a = pointAt(r1.rail, f * length1);
    const b = pointAt(r2.rail, f * length2);
    const tangent = add(
      sub(pointAt(r1.rail, Math.min(1, f + 1e-3) * length1), pointAt(r1.rail, Math.max(0, f - 1e-3) * length1)),
      sub(pointAt(r2.rail, Math.min(1, f + 1e-3) * length2), pointAt(r2.rail, Math.max(0, f - 1e-3) * length2)),
    );
    const x = sub(b, a);
    const width = norm(x);
    const u = unit(x);
    const forward = unit(sub(tangent, mul(u, dot(tangent, u))));
    const v = unit(cross(forward, u));
    return { origin: a, u, v, width };
  };
  /** @param {P3} point @param {ReturnType<typeof frameAt>} frame */
  const toLocal = (point, frame) => {
    const d = sub(point, frame.origin);
    const height = dot(d, frame.v);
    return [dot(d, frame.u) / frame.width, options.scaleHeight ? height / frame.width : height];
  };
  const [startFrame, endFrame] = [frameAt(0), frameAt(1)];
  const startLocal = startPoints.map((p) => toLocal(p, startFrame));
  const endLocal = single ? startLocal : endPoints.map((p) => toLocal(p, endFrame));

  // Where sections go: evenly, or at every point of either rail.
  /** @type {number[]} */
  let fractions;
  if (options.sections > 0) {
    const count = Math.max(2, Math.min(MAX_SECTIONS, options.sections));
    fractions = Array.from({ length: count }, (_, i) => i / (count - 1));
  } else {
    const all = [r1, r2].flatMap(({ rail }) => {
      const total = pathLength(rail);
      return cornerLengths(rail).map((c) => c / total);
    });
    fractions = [...new Set(all.map((f) => Math.round(f * 1e9) / 1e9))].sort((x, y) => x - y);
  }
  const sections = fractions.map((f) => {
    const frame = frameAt(f);
    return startLocal.map((s, i) => {
      const e = endLocal[i];
      const along = s[0] + (e[0] - s[0]) * f;
      const across = s[1] + (e[1] - s[1]) * f;
      const height = options.scaleHeight ? across * frame.width : across;
      return add(add(frame.origin, mul(frame.u, along * frame.width)), mul(frame.v, height));
    });
  });
  return { sections, closed: start.closed };
}

/**
 * The sweep's polygons: two triangles between each pair of sections, and caps on closed profiles, all turned so the
 * enclosed volume is positive.
 * @param {P3[][]} sections @param {boolean} closed @param {boolean} cap
 * @returns {P3[][]}
 */
export function sweepPolygons(sections, closed, cap) {
  /** @type {P3[][]} */
  const polygons = [];
  const area = (/** @type {P3[]} */ t) => norm(cross(sub(t[1], t[0]), sub(t[2], t[0])));
  for (let s = 0; s + 1 < sections.length; s++) {
    const [a, b] = [sections[s], sections[s + 1]];
    const count = closed ? a.length : a.length - 1;
    for (let i = 0; i < count; i++) {
      const j = (i + 1) % a.length;
      for (const triangle of [[a[i], a[j], b[j]], [a[i], b[j], b[i]]]) {
        if (area(triangle) > 1e-12) polygons.push(triangle);
      }
    }
  }
  if (closed && cap && sections.length > 1) {
    polygons.push([...sections[0]].reverse(), sections[sections.length - 1]);
  }
  // The enclosed volume's sign says whether the polygons face out.
  const volume = polygons.reduce((sum, polygon) => {
    let v = 0;
    for (let i = 1; i + 1 < polygon.length; i++) v += dot(polygon[0], cross(polygon[i], polygon[i + 1]));
    return sum + v;
  }, 0);
  return volume < 0 ? polygons.map((polygon) => [...polygon].reverse()) : polygons;
}

/**
 * Orders connected edges into a path from one end to the other (or round, when they close).
 * @param {readonly quarvel.Edge[]} edges
 * @returns {Path}
 */
export function chainPath(edges) {
  if (edges.length === 0) return { points: [], closed: false };
  const remaining = new Set(edges);
  /** @param {quarvel.Vertex} vertex */
  const degree = (vertex) => vertex.edges.filter((edge) => remaining.has(edge)).length;
  // Start at an end of the chain when it has one.
  let vertex = edges.map((edge) => [edge.start, edge.end]).flat().find((v) => degree(v) === 1) ?? edges[0].start;
  const first = vertex;
  const points = [/** @type {P3} */ (vertex.position.toArray())];
  for (;;) {
    const next = vertex.edges.find((edge) => remaining.has(edge));
    if (next === undefined) break;
    remaining.delete(next);
    vertex = next.start === vertex ? next.end : next.start;
    points.push(/** @type {P3} */ (vertex.position.toArray()));
  }
  const closed = vertex === first && points.length > 2;
  if (closed) points.pop();
  return { points, closed };
}

/**
 * The chain a click on an edge picks: the selected edges around it, else its curve, else the edges continuing it one
 * to one; edges in `taken` stop it.
 * @param {quarvel.Edge} edge
 * @param {quarvel.Selection} selection
 * @param {ReadonlySet<quarvel.Edge>} taken
 * @returns {quarvel.Edge[]}
 */
export function chainFrom(edge, selection, taken) {
  const selected = selection.has(edge);
  if (!selected && edge.curve !== null) return edge.curve.edges.filter((e) => !taken.has(e));
  const chain = new Set([edge]);
  const queue = [edge];
  while (queue.length > 0) {
    const current = /** @type {quarvel.Edge} */ (queue.pop());
    for (const vertex of [current.start, current.end]) {
      const others = vertex.edges.filter((e) => e !== current && !taken.has(e) && (!selected || selection.has(e)));
      if (others.length !== 1 || chain.has(others[0])) continue;
      // Without a selection the chain continues only where one edge meets one edge.
      if (!selected && vertex.edges.length !== 2) continue;
      chain.add(others[0]);
      queue.push(others[0]);
    }
  }
  return [...chain];
}

/** @param {unknown} stored @returns {SweepOptions} */
function readOptions(stored) {
  const record = stored !== null && typeof stored === "object" ? /** @type {Record<string, unknown>} */ (stored) : {};
  const sections = record.sections;
  return {
    sections: typeof sections === "number" && Number.isInteger(sections) && sections >= 0 && sections <= MAX_SECTIONS
      ? sections : DEFAULT_OPTIONS.sections,
    scaleHeight: typeof record.scaleHeight === "boolean" ? record.scaleHeight : DEFAULT_OPTIONS.scaleHeight,
    cap: typeof record.cap === "boolean" ? record.cap : DEFAULT_OPTIONS.cap,
    smooth: typeof record.smooth === "boolean" ? record.smooth : DEFAULT_OPTIONS.smooth,
  };
}

const PICK_NAMES = ["Start profile", "End profile", "Rail 1", "Rail 2"];
const PICK_PROMPTS = ["Pick the start profile.", "Pick the end profile.", "Pick rail 1.", "Pick rail 2."];
const PICK_COLORS = [
  { r: 0.15, g: 0.35, b: 0.95, a: 1 },
  { r: 0.6, g: 0.2, b: 0.8, a: 1 },
  { r: 0.1, g: 0.7, b: 0.2, a: 1 },
  { r: 0.1, g: 0.7, b: 0.2, a: 1 },
];
const HOVER_COLOR = { r: 1, g: 0.55, b: 0, a: 1 };
const SECTION_COLOR = { r: 0.35, g: 0.35, b: 0.35, a: 1 };

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @type {{ path: Path, edges: quarvel.Edge[] }[]} */
  let picks = [];
  /** @type {Path | null} */
  let hover = null;

  const options = () => readOptions(context.settings.get("options"));
  /** @param {Partial<SweepOptions>} changes */
  const setOptions = (changes) => context.settings.set("options", { ...options(), ...changes });
  const taken = () => new Set(picks.flatMap((pick) => pick.edges));
  /** The start profile again stands for the end profile of a single-profile sweep. */
  const startOver = () => {
    picks = [];
    hover = null;
    show();
  };
  const show = () => {
    tool.status = picks.length < 4 ? PICK_PROMPTS[picks.length] +
      (picks.length === 1 ? " Pick the start profile again or press Enter to sweep a single profile." : "")
      : "Press Enter or double-click to sweep.";
  };

  /**
   * What a click would pick: a face's outer loop, or the chain of an edge, in the active context's coordinates.
   * @param {quarvel.ToolEvent} event
   * @returns {{ path: Path, edges: quarvel.Edge[] } | null}
   */
  const candidate = (event) => {
    const point = event.point;
    // Only geometry of the context being edited is picked, so every path shares its coordinates.
    if (point === null || point.path.length !== quarvel.activeModel.activePath.length) return null;
    if (point.edge !== null) {
      const edges = chainFrom(point.edge, quarvel.activeModel.selection, taken());
      return { path: chainPath(edges), edges };
    }
    if (point.face !== null && picks.length < 2) {
      const loop = point.face.outerLoop;
      const points = loop.edgeUses.map((use) => /** @type {P3} */ (use.start.position.toArray()));
      return { path: { points, closed: true }, edges: [...loop.edges] };
    }
    return null;
  };

  /** The sections for the picks so far, or the reason they can't be swept. */
  const sections = () => {
    if (picks.length < 4) return null;
    const [start, end, rail1, rail2] = picks.map((pick) => pick.path);
    return sweepSections(start, end, rail1, rail2, options());
  };

  const sweep = () => {
    const result = sections();
    if (result === null) return;
    if ("error" in result) {
      context.showMessage(`Can't sweep: ${result.error}`);
      return;
    }
    const { cap, smooth } = options();
    const polygons = sweepPolygons(result.sections, result.closed, cap);
    try {
      const model = quarvel.activeModel;
      model.operation("Rail Sweep", () => {
        const group = model.activeEntities.addGroup();
        const mesh = new quarvel.MeshBuilder();
        for (const polygon of polygons) mesh.addPolygon(polygon);
        group.entities.addMesh(mesh, { smoothAngle: smooth ? Math.PI / 6 : 0 });
      });
    } catch (error) {
      context.showMessage(`Can't sweep: ${error instanceof Error ? error.message : String(error)}`);
      return;
    }
    startOver();
  };

  context.onModelChanged(() => {
    if (picks.some((pick) => pick.edges.some((edge) => !edge.isValid))) startOver();
  });
  context.onActiveContextChanged(startOver);
  context.onDocumentOpened(startOver);

  const tool = context.registerTool({
    id: "rail-sweep",
    title: "Rail Sweep",
    tip: "Sweeps a surface between two profiles along two rails.",
    snap: false,
    activate: startOver,
    onMouseMove(event) {
      hover = picks.length < 4 ? candidate(event)?.path ?? null : null;
    },
    onMouseDown(event) {
      if (picks.length >= 4) return;
      const picked = candidate(event);
      if (picked === null) return;
      // Picking the start profile again sweeps a single profile.
      if (picks.length === 1 && picked.edges.every((edge) => picks[0].edges.includes(edge))) {
        picks.push(picks[0]);
      } else {
        picks.push(picked);
      }
      show();
    },
    onDoubleClick: sweep,
    onKeyDown(event) {
      if (event.key !== "Enter" && event.key !== "Return") return;
      if (picks.length === 1) {
        picks.push(picks[0]);
        show();
      } else {
        sweep();
      }
    },
    onValue(event) {
      const value = /** @type {unknown} */ (event);
      const text = typeof value === "string" ? value : event.text ?? "";
      const count = parseSections(text);
      if (count === null) tool.status = `Sections are a whole number up to ${MAX_SECTIONS}, such as 24s.`;
      else setOptions({ sections: count });
    },
    onCancel: startOver,
    draw(view) {
      picks.forEach((pick, index) => {
        const { points, closed } = pick.path;
        view.polyline(closed ? [...points, points[0]] : points, { color: PICK_COLORS[index], width: 3 });
      });
      if (hover !== null) {
        const { points, closed } = hover;
        view.polyline(closed ? [...points, points[0]] : points, { color: HOVER_COLOR, width: 3 });
      }
      const result = sections();
      if (result === null || "error" in result) return;
      for (const section of result.sections) {
        view.polyline(result.closed ? [...section, section[0]] : section, { color: SECTION_COLOR });
      }
    },
    options(ui) {
      const current = options();
      const count = ui.integer("Sections", current.sections, { min: 0, max: MAX_SECTIONS });
      if (count !== current.sections && count >= 0 && count <= MAX_SECTIONS) setOptions({ sections: count });
      const scaleHeight = ui.checkbox("Scale height with width", current.scaleHeight);
      if (scaleHeight !== current.scaleHeight) setOptions({ scaleHeight });
      const cap = ui.checkbox("Cap the ends", current.cap);
      if (cap !== current.cap) setOptions({ cap });
      const smooth = ui.checkbox("Smooth edges", current.smooth);
      if (smooth !== current.smooth) setOptions({ smooth });
      PICK_NAMES.forEach((name, index) => ui.readOnly(name, index < picks.length ? "Picked" : "Not picked"));
      const result = sections();
      if (result !== null && "error" in result) ui.text(`Can't sweep: ${result.error}`, { tone: "warning" });
      ui.row((row) => {
        if (row.button("Start Over")) startOver();
        if (row.button("Sweep", { primary: true, disabled: result === null || "error" in result })) sweep();
      });
    },
  });
}
