// STL: exports the visible faces of the context being edited, or of the selection, as a binary or ASCII STL file.

/** @typedef {[number, number, number]} Triple */
/** @typedef {[Triple, Triple, Triple]} Triangle */
/** @typedef {{ selectionOnly: boolean, units: string, format: string }} StlOptions */

export const UNIT_CHOICES = ["Model Units", "Millimeters", "Centimeters", "Meters", "Inches", "Feet"];
export const FORMAT_CHOICES = ["Binary", "ASCII"];
/** @type {StlOptions} */
export const DEFAULT_OPTIONS = { selectionOnly: false, units: "Model Units", format: "Binary" };

/** Units written per metre. @type {Record<string, number>} */
const UNITS_PER_METER = {
  Millimeters: 1000,
  Centimeters: 100,
  Meters: 1,
  Inches: 1 / 0.0254,
  Feet: 1 / 0.3048,
};

/**
 * The unit a file is written in: a named one, or for "Model Units" the model's own (yards as feet, and millimetres
 * for a unit STL readers have no name for).
 * @param {string} choice
 * @param {string} modelUnit the model's length unit, such as "mm"
 * @returns {string}
 */
export function resolveUnit(choice, modelUnit) {
  if (choice !== "Model Units" && choice in UNITS_PER_METER) return choice;
  /** @type {Record<string, string>} */
  const byModelUnit = { mm: "Millimeters", cm: "Centimeters", m: "Meters", in: "Inches", ft: "Feet", yd: "Feet" };
  return byModelUnit[modelUnit] ?? "Millimeters";
}

/** @param {string} unit @returns {number} */
export function unitsPerMeter(unit) {
  return UNITS_PER_METER[unit] ?? 1000;
}

/** @param {unknown} stored @returns {StlOptions} */
export function readOptions(stored) {
  const options = { ...DEFAULT_OPTIONS };
  if (stored !== null && typeof stored === "object") {
    const value = /** @type {Record<string, unknown>} */ (stored);
    if (typeof value.selectionOnly === "boolean") options.selectionOnly = value.selectionOnly;
    if (typeof value.units === "string" && UNIT_CHOICES.includes(value.units)) options.units = value.units;
    if (typeof value.format === "string" && FORMAT_CHOICES.includes(value.format)) options.format = value.format;
  }
  return options;
}

/** @param {quarvel.Transformation} t @returns {boolean} */
function isMirroring(t) {
  return t.xAxis.cross(t.yAxis).dot(t.zAxis) < 0;
}

/** @param {quarvel.DrawingElement} element @returns {boolean} */
function isShown(element) {
  const layer = element.layer;
  return !element.hidden && (layer === null || layer.visible);
}

/**
 * The triangles of the visible faces among `elements` and inside their visible groups and components, in the
 * coordinates `transformation` maps to; each turns the other way under a mirroring placement, so it still faces out.
 * @param {Iterable<quarvel.AnyDrawingElement>} elements
 * @param {quarvel.Transformation} transformation
 * @returns {Triangle[]}
 */
export function collectTriangles(elements, transformation) {
  /** @type {Triangle[]} */
  const triangles = [];
  /** @param {Iterable<quarvel.AnyDrawingElement>} items @param {quarvel.Transformation} placement */
  const visit = (items, placement) => {
    const mirrored = isMirroring(placement);
    for (const item of items) {
      if (!isShown(item)) continue;
      if (item.type === "Face") {
        for (const corners of item.triangles) {
          const [a, b, c] = corners.map((corner) => corner.transform(placement).toArray());
          triangles.push(mirrored ? [a, c, b] : [a, b, c]);
        }
      } else if (item.type === "Group") {
        visit(item.entities, placement.multiply(item.transformation));
      } else if (item.type === "ComponentInstance") {
        visit(item.definition.entities, placement.multiply(item.transformation));
      }
    }
  };
  visit(elements, transformation);
  return triangles;
}

/**
 * The unit normal by the right-hand rule, or zero for a triangle without area.
 * @param {Triangle} triangle
 * @returns {Triple}
 */
export function triangleNormal([a, b, c]) {
  const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
  const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
  const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  const length = Math.hypot(n[0], n[1], n[2]);
  if (!(length > 0) || !Number.isFinite(length)) return [0, 0, 0];
  return [n[0] / length, n[1] / length, n[2] / length];
}

/** The file name without its extension, or "Untitled". @param {string} name */
export function fileStem(name) {
  const dot = name.lastIndexOf(".");
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  return stem === "" ? "Untitled" : stem;
}

/**
 * A binary STL: an 80-byte header, the triangle count, then 50 bytes per triangle (normal, three corners, two zero
 * bytes), all little-endian.
 * @param {readonly Triangle[]} triangles in metres
 * @param {string} stem
 * @param {number} scale units per metre
 * @returns {Uint8Array}
 */
export function encodeBinaryStl(triangles, stem, scale) {
  const bytes = new Uint8Array(84 + 50 * triangles.length);
  const header = `Quarvel STL ${stem}`;
  // One header byte per character: code points, not UTF-16 units, so a character outside ASCII is one "?".
  let at = 0;
  for (const character of header) {
    if (at === 80) break;
    const code = character.codePointAt(0) ?? 63;
    bytes[at++] = code < 128 ? code : 63;
  }
  const data = new DataView(bytes.buffer);
  data.setUint32(80, triangles.length, true);
  let offset = 84;
  for (const triangle of triangles) {
    for (const value of triangleNormal(triangle)) {
      data.setFloat32(offset, value, true);
      offset += 4;
    }
    for (const corner of triangle) {
      for (const value of corner) {
        data.setFloat32(offset, value * scale, true);
        offset += 4;
      }
    }
    offset += 2;
  }
  return bytes;
}

/** @param {number} value */
function asciiNumber(value) {
  return (value === 0 ? 0 : value).toExponential(6);
}

/**
 * An ASCII STL named after the file's stem.
 * @param {readonly Triangle[]} triangles in metres
 * @param {string} stem
 * @param {number} scale units per metre
 * @returns {string}
 */
export function encodeAsciiStl(triangles, stem, scale) {
  const lines = [`solid ${stem}`];
  for (const triangle of triangles) {
    lines.push(`facet normal ${triangleNormal(triangle).map(asciiNumber).join(" ")}`, "  outer loop");
    for (const corner of triangle) lines.push(`    vertex ${corner.map((v) => asciiNumber(v * scale)).join(" ")}`);
    lines.push("  endloop", "endfacet");
  }
  lines.push(`endsolid ${stem}`, "");
  return lines.join("\n");
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @returns {StlOptions} */
  const options = () => readOptions(context.settings.get("options"));

  context.registerExporter({
    id: "stl",
    name: "STL Model",
    extensions: ["stl"],
    export(file) {
      const model = quarvel.activeModel;
      const chosen = options();
      const source = chosen.selectionOnly && model.selection.length > 0 ? model.selection : model.activeEntities;
      const triangles = collectTriangles(source, model.activeTransformation);
      const unit = resolveUnit(chosen.units, model.units.lengthUnit);
      const stem = fileStem(file.name);
      if (chosen.format === "ASCII") {
        file.writeText(encodeAsciiStl(triangles, stem, unitsPerMeter(unit)));
      } else {
        file.writeBytes(encodeBinaryStl(triangles, stem, unitsPerMeter(unit)));
      }
      const count = triangles.length === 1 ? "1 triangle" : `${triangles.length} triangles`;
      context.showMessage(`Exported ${count} to ${file.name} in ${unit.toLowerCase()}.`);
    },
  });

  /** @type {StlOptions} */
  let draft = options();
  context.registerCommand({
    id: "options",
    title: "STL Options...",
    tip: "Chooses the units and format of exported STL files.",
    run() {
      draft = options();
      context.showDialog({
        id: "options",
        title: "STL Options",
        modal: true,
        draw(ui) {
          draft.selectionOnly = ui.checkbox("Export only the selection", draft.selectionOnly);
          draft.units = ui.dropdown("Units", draft.units, UNIT_CHOICES);
          draft.format = ui.radio("Format", draft.format, FORMAT_CHOICES);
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
