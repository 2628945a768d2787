// Modify Solids: changes solids in place with marked modifier solids, keeping the targets' names, paint and
// placement.

/** @typedef {quarvel.Group | quarvel.ComponentInstance} Solid */
/** @typedef {"union" | "subtract" | "trim" | "intersect"} Modification */

/**
 * Which targets change with which modifiers, and whether the modifiers go afterwards. Without marked modifiers,
 * Union and Intersect work on the selected solids themselves: the largest takes in the others.
 * @param {Modification} modification
 * @param {readonly Solid[]} selected the selected solids
 * @param {readonly Solid[]} marked the marked modifiers still usable
 * @param {boolean} keepModifiers
 * @param {(solid: Solid) => number} volume
 * @returns {{ targets: Solid[], modifiers: Solid[], eraseModifiers: boolean }}
 */
export function planModification(modification, selected, marked, keepModifiers, volume) {
  const targets = selected.filter((solid) => !marked.includes(solid));
  if (marked.length > 0) {
    return {
      targets,
      modifiers: targets.length > 0 ? [...marked] : [],
      eraseModifiers: modification === "subtract" && !keepModifiers,
    };
  }
  if ((modification === "union" || modification === "intersect") && selected.length >= 2) {
    const largest = selected.reduce((best, solid) => (volume(solid) > volume(best) ? solid : best));
    return { targets: [largest], modifiers: selected.filter((solid) => solid !== largest), eraseModifiers: true };
  }
  return { targets: [], modifiers: [], eraseModifiers: false };
}

/** @param {number} count @param {string} one @param {string} many */
function counted(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count} ${many}`;
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /** @type {Solid[]} */
  let marked = [];
  // Solidity asked by the enabled-state checks, kept until the current script run ends.
  /** @type {Map<Solid, boolean>} */
  const solidity = new Map();

  /** @param {quarvel.AnyDrawingElement} item @returns {item is Solid} */
  const isSolid = (item) => {
    if (item.type !== "Group" && item.type !== "ComponentInstance") return false;
    let solid = solidity.get(item);
    if (solid === undefined) {
      if (solidity.size === 0) Promise.resolve().then(() => solidity.clear());
      solid = item.isSolid;
      solidity.set(item, solid);
    }
    return solid;
  };
  const selectedSolids = () => quarvel.activeModel.selection.toArray().filter(isSolid);
  /** The marked modifiers that are still solids in the context being edited. */
  const usableModifiers = () => {
    const here = new Set(quarvel.activeModel.activeEntities);
    return marked.filter((solid) => solid.isValid && here.has(solid) && isSolid(solid));
  };

  context.registerCommand({
    id: "mark-modifiers",
    title: "Mark Modifiers",
    tip: "Remembers the selected solids as the modifiers of the next Union, Subtract, Trim or Intersect.",
    when: "selection",
    contextMenu: true,
    isEnabled: () => selectedSolids().length > 0,
    run() {
      marked = selectedSolids();
      context.showMessage(`Marked ${counted(marked.length, "modifier", "modifiers")}. Now select the targets.`);
    },
  });

  context.registerCommand({
    id: "keep-modifiers",
    title: "Keep Modifiers",
    tip: "Keeps the modifiers after Subtract.",
    isChecked: () => context.settings.get("keepModifiers") === true,
    run() {
      context.settings.set("keepModifiers", context.settings.get("keepModifiers") !== true);
    },
  });

  /**
   * @param {Modification} modification
   * @param {string} title
   */
  const modify = (modification, title) =>
    context.registerCommand({
      id: modification,
      title,
      when: "selection",
      contextMenu: true,
      isEnabled: () => selectedSolids().length > 0,
      run() {
        const model = quarvel.activeModel;
        const keep = context.settings.get("keepModifiers") === true;
        const plan = planModification(modification, selectedSolids(), usableModifiers(), keep,
          (solid) => solid.volume ?? 0);
        if (plan.targets.length === 0 || plan.modifiers.length === 0) {
          context.showMessage("Mark modifiers first, then select the solids to change.");
          return;
        }
        const operation = modification === "trim" ? "subtract" : modification;
        model.operation(title, () => {
          const entities = model.activeEntities;
          for (const target of plan.targets) {
            for (const modifier of plan.modifiers) entities.modifySolid(target, modifier, operation);
          }
          if (plan.eraseModifiers) for (const modifier of plan.modifiers) entities.erase(modifier);
        });
        if (plan.eraseModifiers) marked = marked.filter((solid) => !plan.modifiers.includes(solid));
        const selection = model.selection;
        selection.clear();
        for (const target of plan.targets) selection.add(target);
        const solids = counted(plan.targets.length, "solid", "solids");
        const modifiers = counted(plan.modifiers.length, "modifier", "modifiers");
        context.showMessage(`${title}: changed ${solids} with ${modifiers}.`);
      },
    });

  modify("union", "Union");
  modify("subtract", "Subtract");
  modify("trim", "Trim");
  modify("intersect", "Intersect");
}
