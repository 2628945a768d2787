// Select Similar: grows the selection by faces like the selected ones, or keeps only one kind of element.

/** Normals closer than this sine are parallel; planes closer than this many metres are the same. */
const TOLERANCE = 1e-6;

/** @typedef {"coplanar" | "parallel" | "sameDirection" | "sameMaterial"} Likeness */

/**
 * Whether the candidate face is like the seed face in the given way.
 * @param {Likeness} likeness
 * @param {quarvel.Face} seed
 * @param {quarvel.Face} candidate
 * @returns {boolean}
 */
export function isLike(likeness, seed, candidate) {
  if (likeness === "sameMaterial") return seed.material === candidate.material;
  const a = seed.normal;
  const b = candidate.normal;
  if (a === null || b === null || a.cross(b).length > TOLERANCE) return false;
  if (likeness === "sameDirection") return a.dot(b) > 0;
  if (likeness === "coplanar") {
    const offset = seed.outerLoop.edgeUses[0].start.position.vectorTo(candidate.outerLoop.edgeUses[0].start.position);
    return Math.abs(offset.dot(a)) <= TOLERANCE;
  }
  return true;
}

/**
 * The faces of `candidates` like any of `seeds`, leaving out the seeds themselves.
 * @param {Likeness} likeness
 * @param {readonly quarvel.Face[]} seeds
 * @param {Iterable<quarvel.AnyDrawingElement>} candidates
 * @returns {quarvel.Face[]}
 */
export function similarFaces(likeness, seeds, candidates) {
  const seedSet = new Set(seeds);
  /** @type {quarvel.Face[]} */
  const found = [];
  for (const candidate of candidates) {
    if (candidate.type !== "Face" || seedSet.has(candidate)) continue;
    if (seeds.some((seed) => isLike(likeness, seed, candidate))) found.push(candidate);
  }
  return found;
}

/**
 * The faces reached from the seeds across shared edges without leaving each seed's plane, the seeds left out.
 * @param {readonly quarvel.Face[]} seeds
 * @returns {quarvel.Face[]}
 */
export function connectedCoplanarFaces(seeds) {
  const reached = new Set(seeds);
  /** @type {quarvel.Face[]} */
  const found = [];
  for (const seed of seeds) {
    const queue = [seed];
    while (queue.length > 0) {
      const face = /** @type {quarvel.Face} */ (queue.pop());
      for (const loop of face.loops) {
        for (const edge of loop.edges) {
          for (const neighbour of edge.faces) {
            if (reached.has(neighbour) || !isLike("coplanar", seed, neighbour)) continue;
            reached.add(neighbour);
            found.push(neighbour);
            queue.push(neighbour);
          }
        }
      }
    }
  }
  return found;
}

/** @param {number} count @param {string} one @param {string} many */
function counted(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count} ${many}`;
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  const selectedFaces = () => quarvel.activeModel.selection.toArray().filter((item) => item.type === "Face");

  /**
   * @param {string} id
   * @param {string} title
   * @param {boolean} contextMenu
   * @param {string} kind how the added faces are described, such as "coplanar faces"
   * @param {(seeds: quarvel.Face[]) => quarvel.Face[]} find
   */
  const grow = (id, title, contextMenu, kind, find) =>
    context.registerCommand({
      id,
      title,
      when: "selection",
      contextMenu,
      run() {
        const seeds = /** @type {quarvel.Face[]} */ (selectedFaces());
        if (seeds.length === 0) {
          context.showMessage("Select at least one face first.");
          return;
        }
        const selection = quarvel.activeModel.selection;
        const added = find(seeds).filter((face) => selection.add(face)).length;
        context.showMessage(added === 0 ? `There are no more ${kind}.` : `Added ${counted(added, "face", "faces")}.`);
      },
    });

  /** @param {Likeness} likeness @returns {(seeds: quarvel.Face[]) => quarvel.Face[]} */
  const like = (likeness) => (seeds) => similarFaces(likeness, seeds, quarvel.activeModel.activeEntities);

  grow("coplanar-faces", "Select Coplanar Faces", true, "coplanar faces", like("coplanar"));
  grow("parallel-faces", "Select Parallel Faces", false, "parallel faces", like("parallel"));
  grow("same-direction-faces", "Select Faces Facing the Same Way", false, "faces facing the same way",
    like("sameDirection"));
  grow("same-material-faces", "Select Faces with the Same Material", true, "faces with the same material",
    like("sameMaterial"));
  grow("connected-planar-faces", "Select Connected Faces on the Same Plane", true, "connected faces on the same plane",
    connectedCoplanarFaces);

  /**
   * @param {string} id
   * @param {string} title
   * @param {string} one
   * @param {string} many
   * @param {(item: quarvel.AnyDrawingElement) => boolean} keep
   */
  const keepOnly = (id, title, one, many, keep) =>
    context.registerCommand({
      id,
      title,
      when: "selection",
      run() {
        const selection = quarvel.activeModel.selection;
        let kept = 0;
        let removed = 0;
        for (const item of selection.toArray()) {
          if (keep(item)) {
            kept += 1;
          } else {
            selection.remove(item);
            removed += 1;
          }
        }
        const others = counted(removed, "other item", "other items");
        context.showMessage(`Kept ${counted(kept, one, many)} and removed ${others}.`);
      },
    });

  keepOnly("keep-faces", "Keep Only Faces", "face", "faces", (item) => item.type === "Face");
  keepOnly("keep-edges", "Keep Only Edges", "edge", "edges", (item) => item.type === "Edge");
  keepOnly("keep-containers", "Keep Only Groups and Components", "group or component", "groups and components",
    (item) => item.type === "Group" || item.type === "ComponentInstance");
}
