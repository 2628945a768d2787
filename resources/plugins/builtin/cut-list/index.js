// Cut List: lists the parts of a woodworking model, lays them out on the stock they are cut from, and writes a CSV
// file or a printable report.

import { gatherRows, measureParts, readPartData } from "./parts.js";
import { colorOf, csvRows, grainName, htmlReport } from "./report.js";
import {
  KIND_NAMES,
  isImperial,
  needText,
  planStock,
  readSawSettings,
  readStock,
  sawData,
  stockData,
} from "./stock.js";

/** @typedef {import("./parts.js").PartRow} PartRow */
/** @typedef {import("./parts.js").Container} Container */
/** @typedef {import("./stock.js").StockPlan} StockPlan */
/** @typedef {import("./stock.js").Stock} Stock */

/** Each panel draw measures for at most this long before it shows the progress. */
const DRAW_BUDGET_MS = 30;
const GRAINS = ["Along length", "Along width", "Either way"];
/** @type {Record<string, "length" | "width" | "any">} */
const GRAIN_IDS = { "Along length": "length", "Along width": "width", "Either way": "any" };
const OUTLINE_COLOR = { r: 0.95, g: 0.45, b: 0.1, a: 1 };
const DIAGRAM_WIDTH = 500;

/** @param {quarvel.PluginContext} context */
export function activate(context) {
  /**
   * The current listing: a measuring job until it is done, then the rows and their stock plans.
   * @type {{ job: Generator<number, import("./parts.js").PartCopy[], void>, progress: number,
   *   fromSelection: boolean, rows: PartRow[] | null, plans: StockPlan[] }}
   */
  let listing = startListing();
  /** @type {string | null} */
  let chosen = null;

  function startListing() {
    const model = quarvel.activeModel;
    const selected = model.selection.toArray();
    const fromSelection = selected.length > 0;
    const parent = fromSelection ? model.activeTransformation : new quarvel.Transformation();
    // The model's elements are looked through once the listing is drawn, not at every change: a large model holds
    // millions of them, and most changes come while the panel is closed.
    const job = (function* () {
      const roots = /** @type {Container[]} */ ((fromSelection ? selected : model.entities.toArray()).filter(
        (item) => item.type === "Group" || item.type === "ComponentInstance"));
      return yield* measureParts(model, roots, parent, (definition) => context.entityData.get(definition));
    })();
    return { job, progress: 0, fromSelection, rows: /** @type {PartRow[] | null} */ (null), plans: [] };
  }
  const restart = () => {
    listing = startListing();
  };
  context.onModelChanged(restart);
  context.onSelectionChanged(restart);
  context.onDocumentOpened(restart);

  const imperial = () => isImperial(quarvel.activeModel.units.lengthUnit);
  const saw = () => readSawSettings(context.documentData.get(), imperial());
  /** @param {quarvel.Material | null} material @returns {Stock} */
  const stockOf = (material) =>
    material === null ? saw().unassigned : readStock(context.entityData.get(material), material.name, imperial());
  /** @param {number} meters */
  const formatLength = (meters) => quarvel.activeModel.formatLength(meters);

  /** Measures for up to the draw budget; the rows once the job is done, else null. */
  function advance() {
    if (listing.rows !== null) return listing.rows;
    const deadline = Date.now() + DRAW_BUDGET_MS;
    while (Date.now() < deadline) {
      const step = listing.job.next();
      if (step.done) {
        listing.rows = gatherRows(step.value);
        listing.plans = planStock(listing.rows, (row) => stockOf(row.material), saw());
        return listing.rows;
      }
      listing.progress = step.value;
    }
    return null;
  }
  /** The rows, measured to the end. */
  function allRows() {
    let rows = advance();
    while (rows === null) rows = advance();
    return rows;
  }

  const chosenRow = () => listing.rows?.find((row) => row.letter === chosen) ?? null;

  /**
   * A 0.5 s glide to frame every copy of the row.
   * @param {PartRow} row
   */
  function zoomTo(row) {
    const corners = row.copies.flatMap((copy) => {
      const [a, b] = [copy.min, copy.max];
      return [a.x, b.x].flatMap((x) => [a.y, b.y].flatMap((y) => [a.z, b.z].map((z) =>
        new quarvel.Point3d(x, y, z).transform(copy.placement))));
    });
    if (corners.length === 0) return;
    /** @param {"x" | "y" | "z"} axis */
    const along = (axis) => corners.map((p) => p[axis]);
    const box = new quarvel.BoundingBox(
      [Math.min(...along("x")), Math.min(...along("y")), Math.min(...along("z"))],
      [Math.max(...along("x")), Math.max(...along("y")), Math.max(...along("z"))],
    );
    const viewport = context.viewport;
    const camera = viewport.camera;
    const direction = camera.eye.vectorTo(camera.target).normalize();
    const radius = Math.max(box.diagonal / 2, 0.05);
    const distance = radius / Math.sin(((camera.fieldOfView / 2) * Math.PI) / 180);
    const eye = box.center.offset(direction.scale(-distance));
    viewport.setCamera(new quarvel.Camera(eye, box.center, {
      up: camera.up,
      perspective: camera.perspective,
      fieldOfView: camera.fieldOfView,
    }), { duration: 0.5 });
  }

  /**
   * Runs an edit of the listed parts' data in one operation; the listing starts over after it.
   * @param {string} name
   * @param {() => void} body
   */
  function edit(name, body) {
    quarvel.activeModel.operation(name, body);
    restart();
  }

  /** @param {quarvel.Ui} ui @param {PartRow[]} rows */
  function drawParts(ui, rows) {
    const tableRows = rows.map((row) => ({
      id: row.letter,
      cells: [row.letter, row.name, row.copies.length, formatLength(row.length), formatLength(row.width),
        formatLength(row.thickness), row.materialName],
    }));
    const picked = ui.table("Parts", ["Part", "Name", { title: "Qty", numeric: true },
      { title: "Length", numeric: true }, { title: "Width", numeric: true }, { title: "Thickness", numeric: true },
      "Material"], tableRows, chosen, {
      visibleRows: 12,
      onActivate: (id) => {
        const row = rows.find((candidate) => candidate.letter === id);
        if (row !== undefined) zoomTo(row);
      },
    });
    chosen = picked[0] ?? null;
    const row = chosenRow();
    ui.disabled(row === null, (inner) => {
      const name = inner.textField("Name", row?.name ?? "");
      if (row !== null && name !== row.name && name !== "") {
        edit("Rename Part", () => {
          for (const copy of row.copies) {
            if (copy.container.type === "Group") copy.container.name = name;
            else copy.definition.name = name;
          }
        });
      }
      const grain = inner.dropdown("Grain", grainName(row?.grain ?? "length"), GRAINS);
      if (row !== null && GRAIN_IDS[grain] !== row.grain) {
        edit("Change Grain", () => {
          for (const definition of new Set(row.copies.map((copy) => copy.definition))) {
            const data = readPartData(context.entityData.get(definition));
            context.entityData.set(definition, { version: 1, grain: GRAIN_IDS[grain], exclude: data.exclude });
          }
        });
      }
      inner.row((buttons) => {
        if (buttons.button("Leave Out") && row !== null) {
          edit("Leave Out Part", () => {
            for (const definition of new Set(row.copies.map((copy) => copy.definition))) {
              const data = readPartData(context.entityData.get(definition));
              context.entityData.set(definition, { version: 1, grain: data.grain, exclude: true });
            }
          });
          chosen = null;
        }
      });
    });
    if (ui.button("Put Back")) {
      edit("Put Back Parts", () => {
        for (const definition of quarvel.activeModel.definitions) {
          const data = readPartData(context.entityData.get(definition));
          if (data.exclude) context.entityData.set(definition, { version: 1, grain: data.grain, exclude: false });
        }
      });
    }
  }

  /** @param {quarvel.Ui} ui */
  function drawMaterials(ui) {
    for (const plan of listing.plans) {
      ui.section(plan.materialName, (section) => {
        const stock = plan.stock;
        const kindNames = Object.values(KIND_NAMES);
        const kindName = section.dropdown("Bought as", KIND_NAMES[stock.kind], kindNames, { id: "kind" });
        /** @type {Stock} */
        const changed = { ...stock };
        const kind = /** @type {(keyof typeof KIND_NAMES)[]} */ (Object.keys(KIND_NAMES)).find(
          (key) => KIND_NAMES[key] === kindName);
        if (kind !== undefined) changed.kind = kind;
        if (stock.kind === "sheet") {
          changed.sheetLength = section.length("Sheet length", stock.sheetLength, { min: 0.001 });
          changed.sheetWidth = section.length("Sheet width", stock.sheetWidth, { min: 0.001 });
          changed.grain = section.checkbox("Has grain", stock.grain);
        } else if (stock.kind === "lumber") {
          changed.boardLength = section.length("Board length", stock.boardLength, { min: 0.001 });
        }
        section.readOnly("Need", needText(plan, formatLength, imperial()));
        if (plan.tooLarge.length > 0) {
          section.text(`Too large for the stock: ${plan.tooLarge.join(", ")}`, { tone: "warning" });
        }
        if (JSON.stringify(changed) !== JSON.stringify(stock)) {
          const material = plan.material;
          edit("Change Stock", () => {
            if (material !== null) {
              context.entityData.set(material, stockData(changed));
            } else {
              const settings = saw();
              context.documentData.set(sawData({ ...settings, unassigned: changed }));
            }
          });
        }
      });
    }
    ui.section("Saw", (section) => {
      const settings = saw();
      const kerf = section.length("Saw kerf", settings.kerf, { min: 0 });
      const trim = section.length("Edge trim", settings.trim, { min: 0 });
      if (kerf !== settings.kerf && kerf >= 0) {
        edit("Change Saw Kerf", () => context.documentData.set(sawData({ ...settings, kerf })));
      }
      if (trim !== settings.trim && trim >= 0) {
        edit("Change Edge Trim", () => context.documentData.set(sawData({ ...settings, trim })));
      }
    });
  }

  /** @param {quarvel.Ui} ui @param {PartRow[]} rows */
  function drawDiagrams(ui, rows) {
    const plans = listing.plans.filter((plan) => plan.stock.kind === "sheet" || plan.stock.kind === "lumber");
    if (plans.length === 0) {
      ui.text("No sheets or boards to lay out.", { tone: "muted" });
      return;
    }
    for (const plan of plans) {
      const { stock } = plan;
      const [length, width] = stock.kind === "sheet" ? [stock.sheetLength, stock.sheetWidth] :
        [stock.boardLength, Math.max(...plan.rows.map((row) => row.width), 0)];
      const scale = DIAGRAM_WIDTH / length;
      const rowHeight = Math.max(width * scale, 8) + 8;
      ui.canvas(plan.materialName, Math.max(1, rowHeight * plan.layout.length), (canvas) => {
        plan.layout.forEach((stocked, index) => {
          const top = index * rowHeight;
          canvas.rect(0, top, length * scale, width * scale, { fill: { r: 0.95, g: 0.94, b: 0.9, a: 1 } });
          for (const p of stocked.placements) {
            const style = { id: p.letter, fill: colorOf(p.letter), stroke: { r: 0.2, g: 0.2, b: 0.2, a: 1 } };
            canvas.rect(p.x * scale, top + p.y * scale, p.length * scale, p.width * scale, style);
            canvas.text(p.letter, [(p.x + p.length / 2) * scale, top + (p.y + p.width / 2) * scale]);
          }
        });
      }, (event) => {
        if (event.item === null) return;
        chosen = event.item;
        const row = rows.find((candidate) => candidate.letter === event.item);
        if (event.type === "doubleClick" && row !== undefined) zoomTo(row);
      });
    }
  }

  /** @param {quarvel.Ui} ui */
  function drawPanel(ui) {
    const rows = advance();
    if (rows === null) {
      ui.text("Measuring the parts...");
      ui.progress(listing.progress);
      return;
    }
    const count = rows.reduce((sum, row) => sum + row.copies.length, 0);
    const parts = count === 1 ? "1 part" : `${count} parts`;
    if (listing.fromSelection && count === 0) {
      ui.text("The selection has no parts. Parts are groups and components with faces of their own.");
    } else if (listing.fromSelection) {
      ui.text(`${parts} from the selection. Select nothing to list the whole model.`);
    } else {
      ui.text(`${parts} from the whole model.`);
    }
    ui.tabs({
      Parts: (tab) => drawParts(tab, rows),
      Materials: (tab) => drawMaterials(tab),
      Diagrams: (tab) => drawDiagrams(tab, rows),
    });
    ui.row((row) => {
      if (row.button("Export CSV...")) saveCsv();
      if (row.button("Save Report...")) saveReport();
    });
  }

  const panel = context.addPanel({ id: "cut-list", title: "Cut List", width: 560, height: 600, draw: drawPanel });

  context.registerCommand({
    id: "open",
    title: "Cut List",
    tip: "Lists the parts of the model with their sizes and lays them out on sheets and boards.",
    icon: "icons/cut-list.svg",
    toolbar: true,
    run: () => panel.show(),
  });

  /** @param {quarvel.PluginFile} file */
  function writeCsv(file) {
    const rows = allRows();
    file.writeText(`\uFEFF${context.formatCsv(csvRows(rows, formatLength))}`);
    return rows.reduce((sum, row) => sum + row.copies.length, 0);
  }
  /** @param {quarvel.PluginFile} file */
  function writeReport(file) {
    const rows = allRows();
    file.writeText(htmlReport("Cut List", rows, listing.plans, formatLength, imperial()));
  }

  async function saveCsv() {
    const file = await context.files.save({
      title: "Export CSV",
      filters: [{ name: "CSV files", extensions: ["csv"] }],
      name: "cut-list.csv",
    });
    if (file === null) return;
    const count = writeCsv(file);
    context.showMessage(`Wrote ${count === 1 ? "1 part" : `${count} parts`} to ${file.name}.`);
  }
  async function saveReport() {
    const file = await context.files.save({
      title: "Save Report",
      filters: [{ name: "Web pages", extensions: ["html"] }],
      name: "cut-list.html",
    });
    if (file === null) return;
    writeReport(file);
    context.showMessage(`Wrote ${file.name}. Open it in a web browser to print it or save it as a PDF.`);
  }

  context.registerExporter({
    id: "csv",
    name: "Cut List (CSV)",
    extensions: ["csv"],
    export: (file) => void writeCsv(file),
  });
  context.registerExporter({ id: "report", name: "Cut List Report (HTML)", extensions: ["html"], export: writeReport });

  // The chosen part's copies are outlined in the model where the host can draw boxes.
  if (context.features.includes("previewBoxes")) {
    context.addOverlay((view) => {
      const row = chosenRow();
      if (row === null) return;
      for (const copy of row.copies) {
        view.box(new quarvel.BoundingBox(copy.min, copy.max), {
          transformation: copy.placement,
          color: OUTLINE_COLOR,
          width: 2,
        });
      }
    });
  }
}
