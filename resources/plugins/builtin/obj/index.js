// OBJ: exports the visible faces of the context being edited as a Wavefront OBJ file, one object per group or
// component.

/** @typedef {[number, number, number]} Triple */
/** @typedef {{ units: string, yUp: boolean }} ObjOptions */

export const UNIT_CHOICES = ["Meters", "Centimeters", "Millimeters", "Inches", "Feet"];
/** @type {ObjOptions} */
export const DEFAULT_OPTIONS = { units: "Meters", yUp: true };

/** Units written per metre. @type {Record<string, number>} */
const UNITS_PER_METER = { Meters: 1, Centimeters: 100, Millimeters: 1000, Inches: 1 / 0.0254, Feet: 1 / 0.3048 };

/** @param {string} unit @returns {number} */
export function unitsPerMeter(unit) {
  return UNITS_PER_METER[unit] ?? 1;
}

/** @param {unknown} stored @returns {ObjOptions} */
export function readOptions(stored) {
  const options = { ...DEFAULT_OPTIONS };
  if (stored !== null && typeof stored === "object") {
    const value = /** @type {Record<string, unknown>} */ (stored);
    if (typeof value.units === "string" && UNIT_CHOICES.includes(value.units)) options.units = value.units;
    if (typeof value.yUp === "boolean") options.yUp = value.yUp;
  }
  return options;
}

/** @param {quarvel.DrawingElement} element @returns {boolean} */
function isShown(element) {
  const layer = element.layer;
  return !element.hidden && (layer === null || layer.visible);
}

/** @param {quarvel.Transformation} t @returns {boolean} */
function isMirroring(t) {
  return t.xAxis.cross(t.yAxis).dot(t.zAxis) < 0;
}

/**
 * The polygon's normal by Newell's method, not normalised.
 * @param {readonly quarvel.Point3d[]} points
 * @returns {Triple}
 */
export function newellNormal(points) {
  const n = /** @type {Triple} */ ([0, 0, 0]);
  for (let i = 0; i < points.length; i++) {
    const a = points[i];
    const b = points[(i + 1) % points.length];
    n[0] += (a.y - b.y) * (a.z + b.z);
    n[1] += (a.z - b.z) * (a.x + b.x);
    n[2] += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

/**
 * A coordinate as OBJ text: up to six decimals, without trailing zeros, and never "-0".
 * @param {number} value
 */
function coordinate(value) {
  const rounded = Number(value.toFixed(6));
  return String(rounded === 0 ? 0 : rounded);
}

/**
 * The corner lists of a face as written: the outline counter-clockwise around the face's normal for a face
 * without holes, else its triangles; in the face's own coordinates.
 * @param {quarvel.Face} face
 * @returns {quarvel.Point3d[][]}
 */
function facePolygons(face) {
  if (face.loops.length > 1) return face.triangles.map((triangle) => [...triangle]);
  const outline = face.outerLoop.edgeUses.map((use) => use.start.position);
  const normal = face.normal;
  if (normal !== null && normal.dot(newellNormal(outline)) < 0) outline.reverse();
  return [outline];
}

/**
 * The OBJ text of the visible faces among `elements` and inside their visible groups and components, in the
 * coordinates `transformation` maps to. Each context with faces is one object; vertices are shared by their
 * written text.
 * @param {Iterable<quarvel.AnyDrawingElement>} elements
 * @param {quarvel.Transformation} transformation
 * @param {{ scale: number, yUp: boolean }} options
 * @returns {{ text: string, faces: number }}
 */
export function buildObj(elements, transformation, { scale, yUp }) {
  const lines = ["# Exported by Quarvel"];
  /** @type {Map<string, number>} */
  const vertexIndex = new Map();
  let faces = 0;

  /** @param {quarvel.Point3d} point */
  const vertex = (point) => {
    const [x, y, z] = [point.x * scale, point.y * scale, point.z * scale];
    const text = (yUp ? [x, z, -y] : [x, y, z]).map(coordinate).join(" ");
    let index = vertexIndex.get(text);
    if (index === undefined) {
      index = vertexIndex.size + 1;
      vertexIndex.set(text, index);
      lines.push(`v ${text}`);
    }
    return index;
  };

  /**
   * @param {string} name
   * @param {Iterable<quarvel.AnyDrawingElement>} items
   * @param {quarvel.Transformation} placement
   */
  const visit = (name, items, placement) => {
    const mirrored = isMirroring(placement);
    /** @type {{ name: string, items: Iterable<quarvel.AnyDrawingElement>, placement: quarvel.Transformation }[]} */
    const children = [];
    /** @type {string[]} */
    const faceLines = [];
    let started = false;
    for (const item of items) {
      if (!isShown(item)) continue;
      if (item.type === "Face") {
        if (!started) {
          lines.push(`o ${name}`);
          started = true;
        }
        for (const polygon of facePolygons(item)) {
          const indices = polygon.map((point) => vertex(point.transform(placement)));
          if (mirrored) indices.reverse();
          faceLines.push(`f ${indices.join(" ")}`);
        }
        faces += 1;
      } else if (item.type === "Group") {
        const placed = placement.multiply(item.transformation);
        children.push({ name: item.name || "Group", items: item.entities, placement: placed });
      } else if (item.type === "ComponentInstance") {
        const label = item.name || item.definition.name || "Component";
        const placed = placement.multiply(item.transformation);
        children.push({ name: label, items: item.definition.entities, placement: placed });
      }
    }
    lines.push(...faceLines);
    for (const child of children) visit(child.name, child.items, child.placement);
  };

  visit("Model", elements, transformation);
  lines.push("");
  return { text: lines.join("\n"), faces };
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @returns {ObjOptions} */
  const options = () => readOptions(context.settings.get("options"));

  context.registerExporter({
    id: "obj",
    name: "OBJ Model",
    extensions: ["obj"],
    export(file) {
      const model = quarvel.activeModel;
      const chosen = options();
      const { text, faces } = buildObj(model.activeEntities, model.activeTransformation, {
        scale: unitsPerMeter(chosen.units),
        yUp: chosen.yUp,
      });
      file.writeText(text);
      context.showMessage(`Exported ${faces === 1 ? "1 face" : `${faces} faces`} to ${file.name}.`);
    },
  });

  /** @type {ObjOptions} */
  let draft = options();
  context.registerCommand({
    id: "options",
    title: "OBJ Options...",
    tip: "Chooses the units and the up axis of exported OBJ files.",
    run() {
      draft = options();
      context.showDialog({
        id: "options",
        title: "OBJ Options",
        modal: true,
        draw(ui) {
          draft.units = ui.dropdown("Units", draft.units, UNIT_CHOICES);
          draft.yUp = ui.checkbox("Y is up", draft.yUp);
          ui.spacing();
          ui.row((row) => {
            if (row.button("OK", { primary: true })) {
              context.settings.set("options", draft);
              row.close();
            }
            if (row.button("Cancel")) row.close();
          });
        },
      });
    },
  });
}
