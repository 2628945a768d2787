// Solid Inspector: finds what keeps a group, a component or the context being edited from being a solid, shows
// each problem in the model and fixes what can be fixed in one undo step.

/** @typedef {quarvel.Group | quarvel.ComponentInstance} Container */
/**
 * @typedef {{ kind: string, faces: quarvel.Face[], edges: quarvel.Edge[], instances: Container[] }} Problem
 *   one error: the faces, edges or instances it is about
 * @typedef {{ name: string, description: string, fixable: boolean }} ErrorKind
 */

/** The error kinds in listing order. */
export const ERROR_KINDS = /** @type {ErrorKind[]} */ ([
  { name: "Reversed Faces", fixable: true,
    description: "Faces whose back turns outward. Fixing reverses them." },
  { name: "Internal Faces", fixable: true,
    description: "Faces inside the solid, such as walls left between two joined volumes. Fixing erases them." },
  { name: "External Faces", fixable: true,
    description: "Faces outside the closed shell, such as fins or flaps. Fixing erases them." },
  { name: "Stray Edges", fixable: true, description: "Edges that bound no face. Fixing erases them." },
  { name: "Face Holes", fixable: true,
    description: "Holes cut into a face without walls, which leave the shell open. Fixing erases the hole's edges." },
  { name: "Hidden Faces", fixable: true, description: "Hidden faces, which are easy to miss. Fixing shows them." },
  { name: "Surface Borders", fixable: false,
    description: "Edges with a face on one side only: the shell has a gap here. Draw the missing faces." },
  { name: "Internal Face Edges", fixable: false,
    description: "Edges between faces that are off the shell; they go when those faces are erased." },
  { name: "Shared Edges", fixable: false,
    description: "Edges where more than two faces of the shell meet, as where two solids touch along an edge." },
  { name: "Nested Instances", fixable: false,
    description: "Groups and components inside: a solid holds faces and edges only. Explode them or move them out." },
  { name: "Short Edges", fixable: false,
    description: "Edges shorter than the length set below, which often come from stray clicks." },
]);

export const DEFAULT_SHORT_EDGE = 0.001;
export const MIN_SHORT_EDGE = 0.000001;
/** A fixed skew direction for the inside tests, unlikely to run along an edge. */
const RAY = new quarvel.Vector3d(0.5773, 0.5774, 0.5775);

/** @param {quarvel.Edge} edge @param {quarvel.Face} face the direction the face runs along the edge */
function directionIn(edge, face) {
  for (const loop of face.loops) {
    for (const use of loop.edgeUses) {
      if (use.edge === edge) return use.start.position.vectorTo(use.end.position);
    }
  }
  return edge.start.position.vectorTo(edge.end.position);
}

/**
 * Whether a ray from the point crosses the triangles an odd number of times (Möller–Trumbore).
 * @param {quarvel.Point3d} origin
 * @param {readonly (readonly [quarvel.Point3d, quarvel.Point3d, quarvel.Point3d])[]} triangles
 */
export function isInside(origin, triangles) {
  let crossings = 0;
  for (const [a, b, c] of triangles) {
    const e1 = a.vectorTo(b);
    const e2 = a.vectorTo(c);
    const p = RAY.cross(e2);
    const det = e1.dot(p);
    if (Math.abs(det) < 1e-12) continue;
    const s = a.vectorTo(origin);
    const u = s.dot(p) / det;
    if (u < 0 || u > 1) continue;
    const q = s.cross(e1);
    const v = RAY.dot(q) / det;
    if (v < 0 || u + v > 1) continue;
    if (e2.dot(q) / det > 1e-9) crossings += 1;
  }
  return crossings % 2 === 1;
}

/** A point inside the face: the middle of its largest triangle. @param {quarvel.Face} face */
function innerPoint(face) {
  let best = face.triangles[0];
  let bestArea = -1;
  for (const triangle of face.triangles) {
    const area = triangle[0].vectorTo(triangle[1]).cross(triangle[0].vectorTo(triangle[2])).length;
    if (area > bestArea) [best, bestArea] = [triangle, area];
  }
  const [a, b, c] = best;
  return new quarvel.Point3d((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
}

/**
 * The outer walk over one connected part from the face at its highest vertex: at each edge it turns about the edge
 * from the face it is on, through that face's outside, into the first other face. It gives each face met with its
 * outward side (+1 along its normal, -1 against it). Walls inside are never met. A fin or flap standing out of the
 * shell is met from both sides, outside on each: those faces go into `fins` and not into the shell.
 * @param {readonly quarvel.Face[]} part
 * @param {Set<quarvel.Face>} fins
 * @returns {Map<quarvel.Face, number>}
 */
function outerWalk(part, fins) {
  /** @type {quarvel.Vertex | null} */
  let top = null;
  for (const face of part) {
    for (const vertex of face.outerLoop.edgeUses.map((use) => use.start)) {
      if (top === null || vertex.position.z > top.position.z) top = vertex;
    }
  }
  /** @type {Map<quarvel.Face, number>} */
  const shell = new Map();
  if (top === null) return shell;
  const inPart = new Set(part);
  // The flattest edge at the highest vertex, and on it the face that looks most up or down.
  const edges = top.edges.filter((edge) => edge.faces.some((face) => inPart.has(face)));
  const slope = (/** @type {quarvel.Edge} */ edge) =>
    Math.abs(edge.start.position.z - edge.end.position.z) / Math.max(edge.length, 1e-12);
  const flattest = edges.reduce((best, edge) => (slope(edge) < slope(best) ? edge : best), edges[0]);
  if (flattest === undefined) return shell;
  const upness = (/** @type {quarvel.Face} */ face) => Math.abs(face.normal?.z ?? 0);
  const start = flattest.faces.filter((face) => inPart.has(face)).reduce((best, face) =>
    (upness(face) > upness(best) ? face : best));
  shell.set(start, (start.normal?.z ?? 0) >= 0 ? 1 : -1);
  const queue = [start];
  while (queue.length > 0) {
    const face = /** @type {quarvel.Face} */ (queue.shift());
    const normal = face.normal;
    if (normal === null) continue;
    const outward = normal.scale(/** @type {number} */ (shell.get(face)));
    for (const loop of face.loops) {
      for (const edge of loop.edges) {
        const others = edge.faces.filter((other) => other !== face && inPart.has(other) && other.normal !== null);
        if (others.length === 0) continue;
        // Turning about the edge from this face through its outside, the first face met is the next of the shell.
        const into = normal.cross(directionIn(edge, face));
        let next = null;
        let nextAngle = Infinity;
        let nextSide = 1;
        for (const other of others) {
          const otherNormal = /** @type {quarvel.Vector3d} */ (other.normal);
          const otherInto = otherNormal.cross(directionIn(edge, other));
          let angle = Math.atan2(otherInto.dot(outward), otherInto.dot(into));
          if (angle <= 1e-12) angle += 2 * Math.PI;
          if (angle < nextAngle) {
            const side = into.scale(Math.sin(angle)).subtract(outward.scale(Math.cos(angle)));
            [next, nextAngle, nextSide] = [other, angle, side.dot(otherNormal) >= 0 ? 1 : -1];
          }
        }
        if (next === null) continue;
        const known = shell.get(next);
        if (known === undefined) {
          shell.set(next, nextSide);
          queue.push(next);
        } else if (known !== nextSide) {
          fins.add(next);
        }
      }
    }
  }
  for (const fin of fins) shell.delete(fin);
  return shell;
}

/**
 * The faces in groups joined by shared edges.
 * @param {readonly quarvel.Face[]} faces
 * @returns {quarvel.Face[][]}
 */
function connectedParts(faces) {
  const all = new Set(faces);
  const seen = new Set();
  /** @type {quarvel.Face[][]} */
  const parts = [];
  for (const face of faces) {
    if (seen.has(face)) continue;
    const part = [];
    const stack = [face];
    seen.add(face);
    while (stack.length > 0) {
      const current = /** @type {quarvel.Face} */ (stack.pop());
      part.push(current);
      for (const edge of current.loops.flatMap((loop) => loop.edges)) {
        for (const other of edge.faces) {
          if (all.has(other) && !seen.has(other)) {
            seen.add(other);
            stack.push(other);
          }
        }
      }
    }
    parts.push(part);
  }
  return parts;
}

/**
 * Every error of the entities, grouped by kind in listing order; kinds without errors are left out.
 * @param {quarvel.Entities} entities
 * @param {{ shortEdges: number | null }} options the short edge length, or null not to look for them
 * @returns {Map<string, Problem[]>}
 */
export function inspect(entities, options) {
  /** @type {Map<string, Problem[]>} */
  const found = new Map(ERROR_KINDS.map((kind) => [kind.name, []]));
  /** @param {string} kind @param {Partial<Problem>} what */
  const add = (kind, what) =>
    /** @type {Problem[]} */ (found.get(kind)).push({ kind, faces: [], edges: [], instances: [], ...what });

  const faces = entities.ofType("Face");
  const edges = entities.ofType("Edge");
  for (const instance of [...entities.ofType("Group"), ...entities.ofType("ComponentInstance")]) {
    add("Nested Instances", { instances: [instance] });
  }
  for (const face of faces) if (face.hidden) add("Hidden Faces", { faces: [face] });

  // Shells: each connected part's outer shell without its fins, facing inward when another part encloses it.
  const parts = connectedParts(faces);
  /** @type {Set<quarvel.Face>} */
  const fins = new Set();
  const shells = parts.map((part) => outerWalk(part, fins));
  const shellTriangles = shells.map((shell) => [...shell.keys()].flatMap((face) => [...face.triangles]));
  /** @type {Map<quarvel.Face, number>} */
  const onShell = new Map();
  shells.forEach((shell, index) => {
    const probe = shell.keys().next().value;
    const enclosed = probe !== undefined && shellTriangles.some((triangles, other) =>
      other !== index && isInside(innerPoint(probe), triangles));
    for (const [face, side] of shell) {
      onShell.set(face, side);
      if (side === (enclosed ? 1 : -1)) add("Reversed Faces", { faces: [face] });
    }
  });
  parts.forEach((part, index) => {
    for (const face of part) {
      if (onShell.has(face)) continue;
      const internal = !fins.has(face) && isInside(innerPoint(face), shellTriangles[index]);
      add(internal ? "Internal Faces" : "External Faces", { faces: [face] });
    }
  });

  const holeEdges = new Set();
  for (const face of faces) {
    for (const loop of face.loops.slice(1)) {
      if (loop.edges.every((edge) => edge.faces.length === 1)) {
        add("Face Holes", { faces: [face], edges: [...loop.edges] });
        for (const edge of loop.edges) holeEdges.add(edge);
      }
    }
  }
  for (const edge of edges) {
    const edgeFaces = edge.faces;
    const shellFaces = edgeFaces.filter((face) => onShell.has(face)).length;
    if (edgeFaces.length === 0) add("Stray Edges", { edges: [edge] });
    else if (edgeFaces.length === 1 && !holeEdges.has(edge) && onShell.has(edgeFaces[0])) {
      add("Surface Borders", { edges: [edge] });
    }
    else if (shellFaces === 0 && edgeFaces.length > 1) add("Internal Face Edges", { edges: [edge] });
    else if (shellFaces > 2) add("Shared Edges", { edges: [edge] });
    if (options.shortEdges !== null && edge.length < options.shortEdges) add("Short Edges", { edges: [edge] });
  }
  for (const [kind, list] of found) if (list.length === 0) found.delete(kind);
  return found;
}

/**
 * Fixes the errors of the kinds that can be fixed, inside an open operation; erasing faces also erases the edges
 * left between them, keeping curves that would only partly go. Returns whether anything changed.
 * @param {quarvel.Entities} entities
 * @param {readonly Problem[]} problems
 */
export function fixProblems(entities, problems) {
  /** @type {Set<quarvel.Face>} */
  const erasedFaces = new Set();
  /** @type {Set<quarvel.Edge>} */
  const erasedEdges = new Set();
  let changed = false;
  for (const problem of problems) {
    if (problem.kind === "Reversed Faces") problem.faces.forEach((face) => face.reverse());
    else if (problem.kind === "Hidden Faces") problem.faces.forEach((face) => (face.hidden = false));
    else if (problem.kind === "Internal Faces" || problem.kind === "External Faces") {
      problem.faces.forEach((face) => erasedFaces.add(face));
    } else if (problem.kind === "Stray Edges" || problem.kind === "Face Holes") {
      problem.edges.forEach((edge) => erasedEdges.add(edge));
    } else continue;
    changed = true;
  }
  // The edges that only erased faces use would be left loose.
  for (const face of erasedFaces) {
    for (const edge of face.loops.flatMap((loop) => loop.edges)) {
      if (edge.faces.every((other) => erasedFaces.has(other))) erasedEdges.add(edge);
    }
  }
  for (const face of erasedFaces) if (face.isValid) entities.erase(face);
  const edges = [...erasedEdges].filter((edge) => edge.isValid);
  const kept = edges.filter((edge) => edge.curve === null || edge.curve.edges.every((e) => erasedEdges.has(e)));
  if (kept.length > 0) entities.eraseEdges(kept);
  return changed;
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @type {Container | null} */
  let picked = null;
  /** @type {{ target: Container | null, entities: quarvel.Entities, found: Map<string, Problem[]> } | null} */
  let result = null;
  /** @type {string | null} */
  let chosenKind = null;
  let current = -1;
  let active = false;

  const shortEdges = () => {
    const length = context.settings.get("shortEdgeLength");
    return typeof length === "number" && length >= MIN_SHORT_EDGE ? length : DEFAULT_SHORT_EDGE;
  };
  const findShortEdges = () => context.settings.get("findShortEdges") === true;
  const zoomToErrors = () => context.settings.get("zoomToErrors") !== false;

  /** The selected group or instance, the one clicked, or none for the context being edited. */
  const target = () => {
    const selection = quarvel.activeModel.selection;
    const selected = selection.length === 1 ? selection.at(0) : undefined;
    if (selected !== undefined && (selected.type === "Group" || selected.type === "ComponentInstance")) return selected;
    return picked !== null && picked.isValid ? picked : null;
  };
  const refresh = () => {
    if (!active) return;
    const container = target();
    const entities = container === null ? quarvel.activeModel.activeEntities
      : container.type === "Group" ? container.entities : container.definition.entities;
    const found = inspect(entities, { shortEdges: findShortEdges() ? shortEdges() : null });
    result = { target: container, entities, found };
    current = -1;
  };
  const allProblems = () => (result === null ? [] : [...result.found.values()].flat());
  /** The placement of the inspected geometry in the context being edited. */
  const placement = () => result?.target?.transformation ?? new quarvel.Transformation();

  context.onModelChanged(refresh);
  context.onActiveContextChanged(() => {
    picked = null;
    refresh();
  });
  context.onSelectionChanged(refresh);
  context.onDocumentOpened(() => {
    picked = null;
    refresh();
  });

  /** @param {string | null} kind */
  function fix(kind) {
    if (result === null) return;
    const problems = kind === null ? allProblems() : result.found.get(kind) ?? [];
    const entities = result.entities;
    quarvel.activeModel.operation("Repair Solid", () => fixProblems(entities, problems));
    refresh();
    const left = allProblems().length;
    const unfixable = allProblems().every((problem) => !ERROR_KINDS.find((k) => k.name === problem.kind)?.fixable);
    if (left === 0) tool.status = "All errors fixed: it's a solid.";
    else if (kind === null && unfixable) tool.status = "Some errors can't be fixed automatically and remain.";
    else tool.status = "Errors fixed.";
  }

  /** Frames the current error with a 0.4 s glide, the error filling about a third of the view. */
  function frameCurrent() {
    const problem = allProblems()[current];
    if (problem === undefined) return;
    const points = [
      ...problem.faces.flatMap((face) => face.outerLoop.edgeUses.map((use) => use.start.position)),
      ...problem.edges.flatMap((edge) => [edge.start.position, edge.end.position]),
      ...problem.instances.flatMap((instance) => {
        const bounds = instance.bounds;
        return bounds === null ? [] : [bounds.min, bounds.max];
      }),
    ].map((point) => point.transform(quarvel.activeModel.activeTransformation.multiply(placement())));
    if (points.length === 0) return;
    const centre = new quarvel.Point3d(...[0, 1, 2].map((axis) =>
      points.reduce((sum, p) => sum + p.toArray()[axis], 0) / points.length));
    const radius = Math.max(0.05, ...points.map((p) => p.distance(centre)));
    const viewport = context.viewport;
    const camera = viewport.camera;
    const direction = camera.eye.vectorTo(camera.target).normalize();
    const distance = (3 * radius) / Math.tan(((camera.fieldOfView / 2) * Math.PI) / 180);
    viewport.setCamera(new quarvel.Camera(centre.offset(direction.scale(-distance)), centre, {
      up: camera.up,
      perspective: camera.perspective,
      fieldOfView: camera.fieldOfView,
    }), { duration: 0.4 });
  }

  const tool = context.registerTool({
    id: "inspect",
    title: "Solid Inspector",
    tip: "Finds what keeps a group or component from being a solid and fixes what can be fixed.",
    snap: false,
    activate() {
      active = true;
      refresh();
      const count = allProblems().length;
      const empty = result === null || (result.target === null && result.entities.length === 0);
      if (empty) tool.status = "Nothing to inspect.";
      else tool.status = count === 0 ? "No errors: it's a solid." : "Choose an error to see what it is.";
    },
    deactivate() {
      active = false;
      result = null;
    },
    onMouseDown(event) {
      const path = event.picked?.path ?? [];
      const depth = quarvel.activeModel.activePath.length;
      const container = path[depth] ?? null;
      picked = container;
      if (container !== null) {
        quarvel.activeModel.selection.clear();
        quarvel.activeModel.selection.add(container);
      }
      refresh();
    },
    onKeyDown(event) {
      const problems = allProblems();
      if (problems.length === 0) return;
      const key = event.key ?? "";
      const step = /Right|Down/.test(key) ? 1 : /Left|Up/.test(key) ? -1 : 0;
      if (step === 0) return;
      current = (current + step + problems.length) % problems.length;
      tool.status = `Error ${current + 1} of ${problems.length}: ${problems[current].kind}`;
      if (zoomToErrors()) frameCurrent();
    },
    draw(view) {
      if (result === null) return;
      const t = placement();
      const problems = allProblems();
      problems.forEach((problem, index) => {
        const color = index === current ? { r: 1, g: 0.55, b: 0, a: 1 } : { r: 0.9, g: 0.1, b: 0.1, a: 1 };
        for (const face of problem.faces) {
          for (const triangle of face.triangles) {
            view.polygon(triangle.map((p) => p.transform(t)), { color: { ...color, a: 0.5 } });
          }
        }
        for (const edge of problem.edges) {
          view.lines([edge.start.position.transform(t), edge.end.position.transform(t)], { color, width: 3 });
        }
        for (const instance of problem.instances) {
          if (instance.bounds !== null) {
            const corners = [instance.bounds.min, instance.bounds.max];
            view.lines(corners.map((p) => p.transform(t)), { color, width: 3, stipple: "dashed" });
          }
        }
      });
    },
    options(ui) {
      if (result === null) {
        ui.text("Nothing to inspect.");
        return;
      }
      const what = result.target === null ? "the context being edited"
        : result.target.name || (result.target.type === "ComponentInstance" ? result.target.definition.name : "") ||
          (result.target.type === "Group" ? "a group" : "a component");
      ui.text(`Inspecting ${what}.`, { tone: "muted" });
      const rows = [...result.found].map(([kind, list]) => ({ id: kind, cells: [kind, list.length] }));
      if (rows.length === 0) {
        ui.text("No errors: it's a solid.", { tone: "success" });
      } else {
        const chosen = ui.table("Errors", ["Error", { title: "Count", numeric: true }], rows, chosenKind, {
          visibleRows: 6,
        });
        chosenKind = chosen[0] ?? null;
        const kind = ERROR_KINDS.find((candidate) => candidate.name === chosenKind);
        if (kind !== undefined) {
          ui.text(kind.description);
          if (kind.fixable && ui.button(`Fix ${kind.name}`)) fix(kind.name);
        }
        if (ui.button("Fix All", { primary: true })) fix(null);
      }
      const zoom = ui.checkbox("Zoom to errors", zoomToErrors());
      if (zoom !== zoomToErrors()) context.settings.set("zoomToErrors", zoom);
      const find = ui.checkbox("Find short edges", findShortEdges());
      if (find !== findShortEdges()) {
        context.settings.set("findShortEdges", find);
        refresh();
      }
      if (find) {
        const length = ui.length("Shorter than", shortEdges(), { min: MIN_SHORT_EDGE });
        if (length !== shortEdges() && length >= MIN_SHORT_EDGE) {
          context.settings.set("shortEdgeLength", length);
          refresh();
        }
      }
    },
  });
}
