// Levels: keeps a building's levels in the model's document data, draws them as dashed lines in side views, and
// offers their heights to the tools as snap planes.

/** @typedef {{ id: string, name: string, elevation: number }} Level */

/** One storey, the height between a new level and the highest one. */
export const STOREY = 3;
const LINE_COLOR = { r: 0.15, g: 0.42, b: 0.82, a: 0.95 };
/** Lines show while the view direction is within 30° of horizontal. */
const MAX_SIDEWAYS_SINE = 0.5;

/**
 * The levels kept in the document data, lowest first; entries of the wrong shape are left out.
 * @param {unknown} data
 * @returns {Level[]}
 */
export function readLevels(data) {
  if (data === null || typeof data !== "object") return [];
  const list = /** @type {Record<string, unknown>} */ (data).levels;
  if (!Array.isArray(list)) return [];
  /** @type {Level[]} */
  const levels = [];
  for (const entry of list) {
    if (entry === null || typeof entry !== "object") continue;
    const { id, name, elevation } = /** @type {Record<string, unknown>} */ (entry);
    if (typeof id !== "string" || typeof name !== "string") continue;
    if (typeof elevation !== "number" || !Number.isFinite(elevation)) continue;
    levels.push({ id, name, elevation });
  }
  return levels.sort((a, b) => a.elevation - b.elevation);
}

/**
 * The level "Add Level" makes: the ground floor first, then one storey above the highest, named by how many levels
 * come before it, with the first free id counting from the new number of levels.
 * @param {readonly Level[]} levels lowest first
 * @returns {Level}
 */
export function nextLevel(levels) {
  if (levels.length === 0) return { id: "level-1", name: "Ground Floor", elevation: 0 };
  const ids = new Set(levels.map((level) => level.id));
  let number = levels.length + 1;
  while (ids.has(`level-${number}`)) number += 1;
  return {
    id: `level-${number}`,
    name: `Level ${levels.length}`,
    elevation: levels[levels.length - 1].elevation + STOREY,
  };
}

/**
 * The elevation with its sign before the model's length format.
 * @param {number} elevation
 * @param {(meters: number) => string} formatLength
 */
export function signedElevation(elevation, formatLength) {
  return `${elevation < 0 ? "-" : "+"}${formatLength(Math.abs(elevation))}`;
}

/**
 * Whether the camera looks within 30° of horizontal, as in front, back and side views.
 * @param {quarvel.Camera} camera
 */
export function isSideways(camera) {
  const direction = camera.eye.vectorTo(camera.target).normalize();
  return Math.abs(direction.z) <= MAX_SIDEWAYS_SINE;
}

/**
 * A parallel front view framing the model and the levels.
 * @param {quarvel.BoundingBox | null} bounds the model's
 * @param {readonly Level[]} levels
 * @param {number} aspect width over height of the view
 * @returns {quarvel.Camera}
 */
export function frontElevationCamera(bounds, levels, aspect) {
  const heights = levels.map((level) => level.elevation);
  let [minX, maxX, minY, maxY] = [0, 0, 0, 0];
  if (bounds !== null) {
    [minX, maxX, minY, maxY] = [bounds.min.x, bounds.max.x, bounds.min.y, bounds.max.y];
    heights.push(bounds.min.z, bounds.max.z);
  }
  const [bottom, top] = heights.length > 0 ? [Math.min(...heights), Math.max(...heights)] : [0, 0];
  const fieldOfView = 45;
  const halfHeight = 0.9 * Math.max(top - bottom, (maxX - minX) / (aspect > 0 ? aspect : 1), 1);
  const distance = halfHeight / Math.tan(((fieldOfView / 2) * Math.PI) / 180);
  const target = [(minX + maxX) / 2, (minY + maxY) / 2, (bottom + top) / 2];
  const eye = [target[0], minY - distance, target[2]];
  return new quarvel.Camera(/** @type {[number, number, number]} */ (eye),
    /** @type {[number, number, number]} */ (target), { perspective: false, fieldOfView });
}

/**
 * The world line across the view at the level's height, in the vertical plane through the camera's target.
 * @param {quarvel.Viewport} viewport
 * @param {number} elevation
 * @returns {[quarvel.Point3d, quarvel.Point3d] | null}
 */
function levelLine(viewport, elevation) {
  const camera = viewport.camera;
  const projected = viewport.project([camera.target.x, camera.target.y, elevation]);
  if (projected === null) return null;
  const ends = [0, viewport.width].map((x) => {
    const { origin, direction } = viewport.ray(x, projected[1]);
    const along = origin.vectorTo(camera.target).dot(direction) / direction.dot(direction);
    const point = origin.offset(direction.scale(along));
    return new quarvel.Point3d(point.x, point.y, elevation);
  });
  return [ends[0], ends[1]];
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @type {Level[]} */
  let levels = [];
  /** @type {string | null} */
  let chosen = null;
  const reload = () => {
    levels = readLevels(context.documentData.get());
  };
  reload();
  context.onModelChanged(reload);
  context.onDocumentOpened(reload);

  /**
   * Stores the levels; inside an open operation the change joins it.
   * @param {readonly Level[]} changed
   */
  const store = (changed) => {
    const data = context.documentData.get();
    const base = data !== null && typeof data === "object" ? data : {};
    context.documentData.set({ ...base, levels: changed });
    levels = readLevels({ levels: changed });
  };
  /** @param {string} name @param {readonly Level[]} changed */
  const edit = (name, changed) => quarvel.activeModel.operation(name, () => store(changed));

  const showLines = () => context.settings.get("showLines") !== false;
  const snap = () => context.settings.get("snap") !== false;
  /** @param {number} elevation */
  const signed = (elevation) => signedElevation(elevation, (m) => quarvel.activeModel.formatLength(m));

  const panel = context.addPanel({
    id: "levels",
    title: "Levels",
    draw(ui) {
      if (levels.length === 0) {
        ui.text("No levels yet. Add the ground floor to start.", { tone: "muted" });
      } else {
        const rows = [...levels].reverse().map((level) => ({
          id: level.id,
          cells: [level.name, signed(level.elevation)],
        }));
        const picked = ui.table("Levels", ["Name", { title: "Elevation", numeric: true }], rows, chosen, {
          visibleRows: 6,
        });
        chosen = picked[0] ?? null;
        const level = levels.find((candidate) => candidate.id === chosen);
        if (level !== undefined) {
          const name = ui.textField("Name", level.name);
          const elevation = ui.length("Elevation", level.elevation);
          if (name !== level.name || elevation !== level.elevation) {
            edit("Change Level", levels.map((other) => (other === level ? { ...level, name, elevation } : other)));
          }
        }
      }
      ui.row((row) => {
        if (row.button("Add Level")) {
          const added = nextLevel(levels);
          edit("Add Level", [...levels, added]);
          chosen = added.id;
        }
        if (row.button("Remove", { disabled: chosen === null })) {
          edit("Remove Level", levels.filter((level) => level.id !== chosen));
          chosen = null;
        }
        if (row.button("Front Elevation")) {
          const viewport = context.viewport;
          const aspect = viewport.height > 0 ? viewport.width / viewport.height : 1;
          viewport.setCamera(frontElevationCamera(quarvel.activeModel.entities.bounds, levels, aspect), {
            duration: 0.6,
          });
        }
      });
      const lines = ui.checkbox("Show level lines", showLines());
      if (lines !== showLines()) context.settings.set("showLines", lines);
      const snapping = ui.checkbox("Snap to levels", snap());
      if (snapping !== snap()) context.settings.set("snap", snapping);
      if (!isSideways(context.viewport.camera)) {
        ui.text("Level lines show in front, back and side views.", { tone: "muted" });
      }
    },
  });

  context.registerCommand({
    id: "open",
    title: "Levels",
    tip: "Shows the Levels panel.",
    run: () => panel.show(),
  });

  context.addOverlay((view) => {
    const viewport = context.viewport;
    if (!showLines() || !isSideways(viewport.camera)) return;
    const style = { color: LINE_COLOR, width: 1.5, stipple: /** @type {const} */ ("dashed"), screen: true };
    for (const level of levels) {
      const projected = viewport.project([viewport.camera.target.x, viewport.camera.target.y, level.elevation]);
      if (projected === null) continue;
      view.lines([[0, projected[1], 0], [viewport.width, projected[1], 0]], style);
      view.text(`${level.name} ${signed(level.elevation)}`, [12, projected[1] - 18, 0], {
        color: LINE_COLOR,
        screen: true,
      });
    }
  });

  context.addSnapProvider(() =>
    snap()
      ? levels.map((level) => ({
          label: `${level.name} (${signed(level.elevation)})`,
          plane: { point: [0, 0, level.elevation], normal: [0, 0, 1] },
        }))
      : [],
  );

  context.addPickableItems({
    items(viewport) {
      if (!showLines() || !isSideways(viewport.camera)) return [];
      /** @type {quarvel.PickableItem[]} */
      const items = [];
      for (const level of levels) {
        const line = levelLine(viewport, level.elevation);
        if (line !== null) items.push({ id: level.id, lines: line });
      }
      return items;
    },
    // Runs inside the Delete operation, so storing the levels joins it.
    onDelete(ids) {
      store(levels.filter((level) => !ids.includes(level.id)));
    },
  });
}
