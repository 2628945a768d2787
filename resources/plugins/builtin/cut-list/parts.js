// Finds the parts of a woodworking model: the visible groups and components with faces of their own, measured
// along their own axes, and gathers identical ones into lettered rows.

import { letterFor } from "./nesting.js";

/** @typedef {"length" | "width" | "any"} Grain */
/** @typedef {quarvel.Group | quarvel.ComponentInstance} Container */
/**
 * One placed copy of a part.
 * @typedef {{
 *   container: Container, definition: quarvel.ComponentDefinition, placement: quarvel.Transformation,
 *   name: string, material: quarvel.Material | null, length: number, width: number, thickness: number,
 *   grain: Grain, min: quarvel.Point3d, max: quarvel.Point3d
 * }} PartCopy
 */
/**
 * Identical copies: same name, material, sizes and grain.
 * @typedef {{
 *   letter: string, name: string, material: quarvel.Material | null, materialName: string, length: number,
 *   width: number, thickness: number, grain: Grain, copies: PartCopy[]
 * }} PartRow
 */
/**
 * What a definition's own faces say, measured once.
 * @typedef {{
 *   drawing: boolean, min: quarvel.Point3d | null, max: quarvel.Point3d | null,
 *   faces: { face: quarvel.Face, area: number, material: quarvel.Material | null }[]
 * }} DefinitionMeasure
 */

export const NO_MATERIAL = "No material";
/** Sizes are rounded to 10 µm; a part thinner than that is no part. */
const SIZE_STEP = 1e-5;
/** Normals closer than this sine are parallel. */
const PARALLEL_SINE = 1e-6;
/** The job yields after this many elements. */
const ELEMENTS_PER_STEP = 500;

/** @param {number} value */
const roundSize = (value) => Math.round(value / SIZE_STEP) * SIZE_STEP;

/**
 * A definition's data kept by the plugin: its grain and whether it is left out.
 * @param {unknown} data
 * @returns {{ grain: Grain, exclude: boolean }}
 */
export function readPartData(data) {
  const record = data !== null && typeof data === "object" ? /** @type {Record<string, unknown>} */ (data) : {};
  const grain = record.grain === "width" || record.grain === "any" ? record.grain : "length";
  return { grain, exclude: record.exclude === true };
}

/**
 * The three sizes of a part: its extent along its own axes times the placement's axis lengths, rounded and sorted;
 * the grain picks which of the two larger is the length.
 * @param {quarvel.Point3d} min @param {quarvel.Point3d} max
 * @param {quarvel.Transformation} placement
 * @param {Grain} grain
 */
export function partSizes(min, max, placement, grain) {
  const sizes = [
    (max.x - min.x) * placement.xAxis.length,
    (max.y - min.y) * placement.yAxis.length,
    (max.z - min.z) * placement.zAxis.length,
  ]
    .map(roundSize)
    .sort((a, b) => b - a);
  const [longest, middle, thickness] = sizes;
  return grain === "width"
    ? { length: middle, width: longest, thickness }
    : { length: longest, width: middle, thickness };
}

/** @param {quarvel.Transformation} t whether the placement keeps angles and scales alike on all axes */
function isSimilarity(t) {
  const [x, y, z] = [t.xAxis, t.yAxis, t.zAxis];
  const scale = x.length;
  const tolerance = 1e-9 * Math.max(1, scale * scale);
  return Math.abs(y.length - scale) <= 1e-9 * Math.max(1, scale) &&
    Math.abs(z.length - scale) <= 1e-9 * Math.max(1, scale) && Math.abs(x.dot(y)) <= tolerance &&
    Math.abs(y.dot(z)) <= tolerance && Math.abs(z.dot(x)) <= tolerance;
}

/** @param {quarvel.DrawingElement} element */
function isShown(element) {
  const layer = element.layer;
  return !element.hidden && (layer === null || layer.visible);
}

/**
 * A resumable measuring job over the parts under the roots. Step it with `next()`: each step measures up to 500
 * elements and yields the fraction of the model's definitions measured; it returns the part copies.
 * @param {quarvel.Model} model
 * @param {readonly Container[]} roots
 * @param {quarvel.Transformation} parent the placement of the roots' context
 * @param {(definition: quarvel.ComponentDefinition) => unknown} partData the plugin's data on a definition
 * @returns {Generator<number, PartCopy[], void>}
 */
export function* measureParts(model, roots, parent, partData) {
  /** @type {Map<quarvel.ComponentDefinition, DefinitionMeasure>} */
  const measures = new Map();
  const definitionCount = Math.max(1, model.definitions.length);
  let budget = ELEMENTS_PER_STEP;
  /** @type {PartCopy[]} */
  const copies = [];

  /** @param {quarvel.ComponentDefinition} definition @returns {Generator<number, DefinitionMeasure, void>} */
  function* measure(definition) {
    const known = measures.get(definition);
    if (known !== undefined) return known;
    /** @type {DefinitionMeasure} */
    const result = { drawing: true, min: null, max: null, faces: [] };
    /** @type {quarvel.Vector3d | null} */
    let firstNormal = null;
    let [minX, minY, minZ, maxX, maxY, maxZ] = [Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity];
    for (const face of definition.entities.ofType("Face")) {
      if (--budget <= 0) {
        budget = ELEMENTS_PER_STEP;
        yield measures.size / definitionCount;
      }
      result.faces.push({ face, area: face.area, material: face.material });
      const normal = face.normal;
      if (normal !== null) {
        if (firstNormal === null) firstNormal = normal;
        else if (firstNormal.cross(normal).length > PARALLEL_SINE) result.drawing = false;
      }
      for (const vertex of face.outerLoop.edgeUses.map((use) => use.start)) {
        const p = vertex.position;
        [minX, minY, minZ] = [Math.min(minX, p.x), Math.min(minY, p.y), Math.min(minZ, p.z)];
        [maxX, maxY, maxZ] = [Math.max(maxX, p.x), Math.max(maxY, p.y), Math.max(maxZ, p.z)];
      }
    }
    if (result.faces.length > 0) {
      result.min = new quarvel.Point3d(minX, minY, minZ);
      result.max = new quarvel.Point3d(maxX, maxY, maxZ);
    }
    measures.set(definition, result);
    return result;
  }

  /**
   * @param {Container} container
   * @param {quarvel.Transformation} parent the placement of the container's parent context
   * @param {quarvel.Material | null} inherited the material painted on a container above
   * @param {string} lentName a name lent by a container around this one alone
   * @returns {Generator<number, void, void>}
   */
  function* visit(container, parent, inherited, lentName) {
    if (!isShown(container)) return;
    const definition = container.definition;
    const placement = parent.multiply(container.transformation);
    const painted = container.material ?? inherited;
    const ownName = container.type === "Group" ? container.name : container.name || definition.name;
    const name = ownName || lentName;
    const measured = yield* measure(definition);
    const data = readPartData(partData(definition));
    if (measured.faces.length > 0 && !measured.drawing && !data.exclude && measured.min !== null &&
        measured.max !== null) {
      const sizes = partSizes(measured.min, measured.max, placement, data.grain);
      if (sizes.thickness > SIZE_STEP) {
        copies.push({
          container,
          definition,
          placement,
          name: name || "Part",
          material: mainMaterial(measured, placement, painted),
          ...sizes,
          grain: data.grain,
          min: measured.min,
          max: measured.max,
        });
      }
    }
    /** @type {Container[]} */
    const children = [];
    for (const element of definition.entities) {
      if (element.type === "Group" || element.type === "ComponentInstance") children.push(element);
    }
    // A container without faces of its own around one group or component lends it its name.
    const lend = measured.faces.length === 0 && children.length === 1 ? name : "";
    for (const child of children) yield* visit(child, placement, painted, lend);
  }

  for (const root of roots) yield* visit(root, parent, null, "");
  return copies;
}

/**
 * The material covering the most placed area; a face without material shows the one painted on the part or a
 * container above it.
 * @param {DefinitionMeasure} measured
 * @param {quarvel.Transformation} placement
 * @param {quarvel.Material | null} painted
 */
function mainMaterial(measured, placement, painted) {
  const similar = isSimilarity(placement);
  const scale = placement.xAxis.length ** 2;
  /** @type {Map<quarvel.Material | null, number>} */
  const areas = new Map();
  for (const { face, area, material } of measured.faces) {
    const shown = material ?? painted;
    const placed = similar ? area * scale : face.transformedArea(placement);
    areas.set(shown, (areas.get(shown) ?? 0) + placed);
  }
  let best = null;
  let bestArea = -1;
  for (const [material, area] of areas) {
    if (area > bestArea) [best, bestArea] = [material, area];
  }
  return best;
}

/**
 * Identical copies as rows, sorted by material name, then thickest, longest, widest, then name, and lettered.
 * @param {readonly PartCopy[]} copies
 * @returns {PartRow[]}
 */
export function gatherRows(copies) {
  /** @type {Map<string, PartRow>} */
  const rows = new Map();
  for (const copy of copies) {
    const materialName = copy.material === null ? NO_MATERIAL : copy.material.name;
    const key = JSON.stringify([copy.name, copy.material?.entityId ?? null, copy.length, copy.width, copy.thickness,
      copy.grain]);
    let row = rows.get(key);
    if (row === undefined) {
      const { name, material, length, width, thickness, grain } = copy;
      row = { letter: "", name, material, materialName, length, width, thickness, grain, copies: [] };
      rows.set(key, row);
    }
    row.copies.push(copy);
  }
  /** @param {string} a @param {string} b */
  const text = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  const sorted = [...rows.values()].sort(
    (a, b) =>
      text(a.materialName, b.materialName) ||
      b.thickness - a.thickness ||
      b.length - a.length ||
      b.width - a.width ||
      text(a.name, b.name),
  );
  sorted.forEach((row, index) => {
    row.letter = letterFor(index);
  });
  return sorted;
}

