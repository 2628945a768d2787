// Face Area: totals the area of the selected faces, including the faces inside selected groups and components.

/**
 * Adds up the faces among `elements`, descending into groups and components. Each face is measured in its own
 * context, so a scaled instance counts its definition's area, once per instance.
 * @param {Iterable<quarvel.AnyDrawingElement>} elements
 * @returns {{ area: number, faces: number }}
 */
export function sumFaceAreas(elements) {
  let area = 0;
  let faces = 0;
  /** @param {Iterable<quarvel.AnyDrawingElement>} items */
  const visit = (items) => {
    for (const item of items) {
      if (item.type === "Face") {
        area += item.area;
        faces += 1;
      } else if (item.type === "Group") {
        visit(item.entities);
      } else if (item.type === "ComponentInstance") {
        visit(item.definition.entities);
      }
    }
  };
  visit(elements);
  return { area, faces };
}

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  context.registerCommand({
    id: "total-area",
    title: "Total Face Area",
    tip: "Shows the total area of the selected faces.",
    when: "selection",
    contextMenu: true,
    run() {
      const model = quarvel.activeModel;
      const { area, faces } = sumFaceAreas(model.selection);
      if (faces === 0) {
        context.showMessage("The selection has no faces.");
        return;
      }
      const count = faces === 1 ? "1 face" : `${faces} faces`;
      context.showMessage(`Total area: ${model.formatArea(area)} (${count})`);
    },
  });
}
