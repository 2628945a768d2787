// Clean Up: purges, merges, repairs and smooths in one undo step, on the whole model or the context being edited.

/**
 * @typedef {{
 *   scope: string, purge: boolean, eraseHidden: boolean, mergeFaces: boolean, mergeDifferentMaterials: boolean,
 *   mergeMaterials: boolean, repairEdges: boolean, strayEdges: boolean, smoothAngle: number
 * }} CleanOptions
 * @typedef {Record<string, number>} Counts
 */

export const SCOPES = ["Whole model", "Context being edited"];

/** @type {CleanOptions} */
export const DEFAULT_OPTIONS = {
  scope: "Whole model",
  purge: true,
  eraseHidden: false,
  mergeFaces: true,
  mergeDifferentMaterials: false,
  mergeMaterials: false,
  repairEdges: true,
  strayEdges: true,
  smoothAngle: 0,
};

/** What is counted, in the order the report lists it. */
export const COUNT_NAMES = [
  "Components purged",
  "Materials purged",
  "Hidden elements erased",
  "Materials merged",
  "Edges between coplanar faces erased",
  "Stray edges erased",
  "Split edges repaired",
  "Edges smoothed",
];

/** @param {unknown} stored @returns {CleanOptions} */
export function readOptions(stored) {
  const options = { ...DEFAULT_OPTIONS };
  if (stored === null || typeof stored !== "object") return options;
  const value = /** @type {Record<string, unknown>} */ (stored);
  if (typeof value.scope === "string" && SCOPES.includes(value.scope)) options.scope = value.scope;
  for (const flag of /** @type {const} */ ([
    "purge",
    "eraseHidden",
    "mergeFaces",
    "mergeDifferentMaterials",
    "mergeMaterials",
    "repairEdges",
    "strayEdges",
  ])) {
    const setting = value[flag];
    if (typeof setting === "boolean") options[flag] = setting;
  }
  const angle = value.smoothAngle;
  if (typeof angle === "number" && angle >= 0 && angle <= 90) options.smoothAngle = angle;
  return options;
}

/** @returns {Counts} */
function noCounts() {
  return Object.fromEntries(COUNT_NAMES.map((name) => [name, 0]));
}

/**
 * The contexts a clean-up covers: the root and every definition's contents, or only the context being edited.
 * @param {quarvel.Model} model
 * @param {boolean} wholeModel
 * @returns {quarvel.Entities[]}
 */
export function contextsInScope(model, wholeModel) {
  if (!wholeModel) return [model.activeEntities];
  return [model.entities, ...model.definitions.map((definition) => definition.entities)];
}

/**
 * Erases the edges, except that an edge of a curve goes only when every edge of that curve goes, so no curve is
 * left in pieces. Returns how many were erased.
 * @param {quarvel.Entities} entities
 * @param {readonly quarvel.Edge[]} edges
 */
function eraseEdgesKeepingCurves(entities, edges) {
  const chosen = new Set(edges);
  const batch = edges.filter((edge) => edge.curve === null || edge.curve.edges.every((e) => chosen.has(e)));
  if (batch.length > 0) entities.eraseEdges(batch);
  return batch.length;
}

/**
 * Erases hidden geometry: every hidden element but edges, then every hidden or soft edge whose faces (if any) are
 * all hidden.
 * @param {quarvel.Entities} entities
 */
export function eraseHidden(entities) {
  /** @type {quarvel.AnyDrawingElement[]} */
  const elements = [];
  /** @type {quarvel.Edge[]} */
  const edges = [];
  for (const element of entities) {
    if (element.type === "Edge") {
      if ((element.hidden || element.soft) && element.faces.every((face) => face.hidden)) edges.push(element);
    } else if (element.hidden) {
      elements.push(element);
    }
  }
  for (const element of elements) entities.erase(element);
  return elements.length + eraseEdgesKeepingCurves(entities, edges.filter((edge) => edge.isValid));
}

/**
 * Two materials are the same when their colours match in all four channels and, when textured, their textures have
 * the same size and the same image bytes.
 * @param {quarvel.Material} a
 * @param {quarvel.Material} b
 */
export function sameMaterial(a, b) {
  const [ca, cb] = [a.color, b.color];
  if (ca.r !== cb.r || ca.g !== cb.g || ca.b !== cb.b || (ca.a ?? 1) !== (cb.a ?? 1)) return false;
  const [ta, tb] = [a.texture, b.texture];
  if (ta === null || tb === null) return ta === tb;
  if (ta.width !== tb.width || ta.height !== tb.height) return false;
  const [ia, ib] = [new Uint8Array(ta.image), new Uint8Array(tb.image)];
  return ia.length === ib.length && ia.every((byte, index) => byte === ib[index]);
}

/**
 * Replaces each set of identical materials by its first member everywhere in the model and removes the others.
 * @param {quarvel.Model} model
 */
export function mergeIdenticalMaterials(model) {
  /** @type {quarvel.Material[]} */
  const kept = [];
  /** @type {Map<quarvel.Material, quarvel.Material>} */
  const replacement = new Map();
  for (const material of model.materials) {
    const twin = kept.find((candidate) => sameMaterial(candidate, material));
    if (twin === undefined) kept.push(material);
    else replacement.set(material, twin);
  }
  if (replacement.size === 0) return 0;
  for (const entities of contextsInScope(model, true)) {
    for (const element of entities) {
      if (element.type === "Face" || element.type === "Edge" || element.type === "Group" ||
          element.type === "ComponentInstance") {
        const material = element.material;
        const twin = material === null ? undefined : replacement.get(material);
        if (twin !== undefined) element.material = twin;
      }
    }
  }
  for (const material of replacement.keys()) model.removeMaterial(material);
  return replacement.size;
}

/** @param {quarvel.Entities} entities */
export function eraseStrayEdges(entities) {
  return eraseEdgesKeepingCurves(entities, entities.ofType("Edge").filter((edge) => edge.faces.length === 0));
}

/**
 * Softens and smooths the edges between exactly two faces whose normals are within the angle; returns how many
 * edges changed.
 * @param {quarvel.Entities} entities
 * @param {number} degrees
 */
export function smoothEdges(entities, degrees) {
  if (!(degrees > 0)) return 0;
  const limit = (degrees * Math.PI) / 180;
  let count = 0;
  for (const edge of entities.ofType("Edge")) {
    if (edge.faces.length !== 2 || (edge.soft && edge.smooth)) continue;
    const [a, b] = edge.faces.map((face) => face.normal);
    if (a === null || b === null) continue;
    // Faces on both sides of an edge run along it in opposite directions; their normals compare directly.
    if (a.angleBetween(b) <= limit + 1e-12) {
      edge.soft = true;
      edge.smooth = true;
      count += 1;
    }
  }
  return count;
}

/** @param {quarvel.Model} model @param {Counts} counts */
function purge(model, counts) {
  const purged = model.purgeUnused();
  counts["Components purged"] += purged.definitions;
  counts["Materials purged"] += purged.materials;
}

/**
 * The whole clean-up, to be run inside one operation; returns the counts.
 * @param {quarvel.Model} model
 * @param {CleanOptions} options
 * @returns {Counts}
 */
export function cleanUp(model, options) {
  const counts = noCounts();
  const wholeModel = options.scope !== "Context being edited";
  if (options.eraseHidden) {
    for (const entities of contextsInScope(model, wholeModel)) {
      counts["Hidden elements erased"] += eraseHidden(entities);
    }
  }
  if (options.purge) purge(model, counts);
  if (options.mergeMaterials) counts["Materials merged"] += mergeIdenticalMaterials(model);
  // The purge may have removed definitions, so the contexts are listed again.
  for (const entities of contextsInScope(model, wholeModel)) {
    if (options.mergeFaces) {
      counts["Edges between coplanar faces erased"] += entities.mergeCoplanarFaces({
        sameMaterials: !options.mergeDifferentMaterials,
      });
    }
    if (options.strayEdges) counts["Stray edges erased"] += eraseStrayEdges(entities);
    if (options.repairEdges) counts["Split edges repaired"] += entities.mergeCollinearEdges();
    counts["Edges smoothed"] += smoothEdges(entities, options.smoothAngle);
  }
  if (options.purge) purge(model, counts);
  return counts;
}

/** The non-zero counts, each as "name: count". @param {Counts} counts */
export function reportLines(counts) {
  return COUNT_NAMES.filter((name) => counts[name] > 0).map((name) => `${name}: ${counts[name]}`);
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @returns {CleanOptions} */
  const options = () => readOptions(context.settings.get("options"));

  /** @param {CleanOptions} chosen */
  const runCleanUp = (chosen) => {
    const model = quarvel.activeModel;
    const lines = reportLines(model.operation("Clean Up", () => cleanUp(model, chosen)));
    context.alert(lines.length > 0 ? lines.join("\n") : "The model was already clean.", { title: "Clean Up" });
  };

  /** @type {CleanOptions} */
  let draft = options();
  context.registerCommand({
    id: "clean",
    title: "Clean Up...",
    tip: "Chooses what to clean up, then cleans the model in one undo step.",
    run() {
      draft = options();
      context.showDialog({
        id: "options",
        title: "Clean Up",
        modal: true,
        draw(ui) {
          draft.scope = ui.radio("Scope", draft.scope, SCOPES);
          draft.purge = ui.checkbox("Purge unused components and materials", draft.purge);
          draft.eraseHidden = ui.checkbox("Erase hidden geometry", draft.eraseHidden);
          draft.mergeFaces = ui.checkbox("Merge coplanar faces", draft.mergeFaces);
          ui.disabled(!draft.mergeFaces, (inner) => {
            draft.mergeDifferentMaterials = inner.checkbox("Merge faces with different materials",
              draft.mergeDifferentMaterials);
          });
          draft.mergeMaterials = ui.checkbox("Merge identical materials", draft.mergeMaterials);
          draft.repairEdges = ui.checkbox("Repair split edges", draft.repairEdges);
          draft.strayEdges = ui.checkbox("Erase stray edges", draft.strayEdges);
          draft.smoothAngle = ui.slider("Smooth edges below", draft.smoothAngle, {
            min: 0,
            max: 90,
            decimals: 0,
            suffix: "°",
          });
          ui.spacing();
          ui.row((row) => {
            if (row.button("Clean Up", { primary: true })) {
              context.settings.set("options", draft);
              row.close();
              runCleanUp(draft);
            }
            if (row.button("Cancel")) row.close();
          });
        },
      });
    },
  });

  context.registerCommand({
    id: "clean-again",
    title: "Clean Up with Last Settings",
    run: () => runCleanUp(options()),
  });

  /**
   * A command that runs one step on the context being edited and says what it did in the status line.
   * @param {string} id
   * @param {string} title
   * @param {(model: quarvel.Model, entities: quarvel.Entities, counts: Counts) => void} step
   */
  const single = (id, title, step) =>
    context.registerCommand({
      id,
      title,
      run() {
        const model = quarvel.activeModel;
        const counts = model.operation(title, () => {
          const found = noCounts();
          step(model, model.activeEntities, found);
          return found;
        });
        const lines = reportLines(counts);
        context.showMessage(lines.length > 0 ? lines.join("; ") : "The model was already clean.");
      },
    });

  single("purge", "Purge Unused", (model, _entities, counts) => purge(model, counts));
  single("merge-faces", "Merge Coplanar Faces", (_model, entities, counts) => {
    counts["Edges between coplanar faces erased"] += entities.mergeCoplanarFaces({ sameMaterials: true });
  });
  single("merge-materials", "Merge Identical Materials", (model, _entities, counts) => {
    counts["Materials merged"] += mergeIdenticalMaterials(model);
  });
  single("repair-edges", "Repair Split Edges", (_model, entities, counts) => {
    counts["Split edges repaired"] += entities.mergeCollinearEdges();
  });
  single("stray-edges", "Erase Stray Edges", (_model, entities, counts) => {
    counts["Stray edges erased"] += eraseStrayEdges(entities);
  });
  single("erase-hidden", "Erase Hidden Geometry", (_model, entities, counts) => {
    counts["Hidden elements erased"] += eraseHidden(entities);
  });
}
