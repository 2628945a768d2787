// A stand-in for the plugin host's PluginContext, as a module the test scripts import ("./fake-context.js"): it
// records what a plugin registers and lets a script run the plugin's commands and file formats against the model.
#pragma once

#include <string_view>

namespace plugins::testing {

// Holds a script module whose makeContext returns a context for the plugin and a record in which
// the test finds what was registered. Settings and stored data are kept as JSON text, so each read
// gives a fresh copy. Listeners run only when the test calls record.emit, unsubscribing does
// nothing, and timers never fire. The viewport maps 100 pixels to one unit: point (1, 0, 2)
// projects to (500, 200), and the ray there starts at (1, -10, 2). makeUi feeds values from
// changes back by label, except to disabled widgets, and its disabled depth is restored even if a
// draw throws.
constexpr std::string_view kFakeContextModule = R"js(
export function makeContext(info, features = []) {
  const record = {
    commands: new Map(), tools: new Map(), exporters: new Map(), importers: new Map(), surfaces: new Map(),
    properties: new Map(), overlays: [], snapProviders: [], pickables: [], listeners: [], messages: [], cameras: [],
    callbacks: [],
    // Calls the listeners of a change, as the host does after it.
    emit: (name) => record.callbacks.filter(([event]) => event === name).forEach(([, listener]) => listener()),
  };
  const settings = new Map();
  let documentData;
  const entityData = new Map();
  const listen = (name) => (listener) => {
    record.listeners.push(name);
    record.callbacks.push([name, listener]);
    return () => {};
  };
  // A side view 800 by 600 pixels, looking along +Y.
  const viewport = {
    camera: new quarvel.Camera([0, -10, 1], [0, 0, 1]),
    width: 800,
    height: 600,
    setCamera: (camera, options) => record.cameras.push({ camera, options }),
    project: (point) => [400 + 100 * point[0], 300 - 100 * (point[2] - 1)],
    ray: (x, y) => ({ origin: new quarvel.Point3d((x - 400) / 100, -10, 1 - (y - 300) / 100),
      direction: new quarvel.Vector3d(0, 1, 0) }),
  };
  const surface = (kind) => (definition) => {
    record.surfaces.set(definition.id, { kind, ...definition });
    return { id: definition.id, isOpen: true, show() {}, hide() {}, close() {} };
  };
  const context = {
    ...info,
    features,
    viewport,
    locale: "en-US",
    numberFormat: { decimal: ".", group: ",", grouping: 3, groupingRepeats: true, list: "," },
    formatCsv: (rows) => rows.map((row) => row.map((cell) => (/[,"\r\n]/.test(String(cell))
      ? `"${String(cell).replace(/"/g, '""')}"` : String(cell))).join(",") + "\r\n").join(""),
    formatNumber: (value) => String(value),
    registerCommand: (definition) => record.commands.set(definition.id, definition),
    registerTool: (definition) => {
      const handle = { id: definition.id, status: "", measurement: { label: "", value: "" }, reference: null,
        select() {} };
      record.tools.set(definition.id, { definition, handle });
      return handle;
    },
    registerExporter: (definition) => record.exporters.set(definition.id, definition),
    registerImporter: (definition) => record.importers.set(definition.id, definition),
    showMessage: (message) => record.messages.push(String(message)),
    alert: (message, options) => record.messages.push(`${options?.title ?? info.name}: ${message}`),
    confirm: () => {},
    selectDefaultTool: () => {},
    addPanel: surface("panel"),
    showDialog: surface("dialog"),
    addPropertiesSection: (definition) => record.properties.set(definition.id, definition),
    onSelectionChanged: listen("selectionChanged"),
    onModelChanged: listen("modelChanged"),
    onActiveContextChanged: listen("activeContextChanged"),
    onDocumentOpened: listen("documentOpened"),
    onDocumentClosed: listen("documentClosed"),
    onCameraChanged: listen("cameraChanged"),
    onViewResized: listen("viewResized"),
    settings: {
      get: (key, fallback) => (settings.has(key) ? JSON.parse(settings.get(key)) : fallback),
      set: (key, value) => (value === undefined ? settings.delete(key) : settings.set(key, JSON.stringify(value))),
    },
    documentData: {
      get: () => (documentData === undefined ? undefined : JSON.parse(documentData)),
      set: (value) => (documentData = value === undefined ? undefined : JSON.stringify(value)),
    },
    entityData: {
      get: (holder) => (entityData.has(holder) ? JSON.parse(entityData.get(holder)) : undefined),
      set: (holder, value) => entityData.set(holder, JSON.stringify(value)),
    },
    addOverlay: (draw) => record.overlays.push(draw),
    addSnapProvider: (provider) => record.snapProviders.push(provider),
    addPickableItems: (definition) => record.pickables.push(definition),
    setTimeout: () => 0, setInterval: () => 0, animate: () => 0, clearTimer: () => {},
    permissions: { filesDialog: false, pluginData: false, network: [] },
    selectedItems: [],
  };
  return { context, record };
}

// A stand-in for the widget builder: it lists the widgets a draw makes, one line each, and hands back the values
// in `changes` (by label) as if the user had entered them; a button reports a click when its label maps to true.
export function makeUi(changes = {}) {
  const widgets = [];
  let disabledDepth = 0;
  const off = (options) => disabledDepth > 0 || options?.disabled === true;
  const field = (kind) => (label, value, ...rest) => {
    const options = rest.find((item) => item !== null && typeof item === "object" && !Array.isArray(item));
    const changed = !off(options) && label in changes ? changes[label] : value;
    const shown = typeof changed === "object" && changed !== null && "name" in changed ? changed.name : changed;
    widgets.push(`${kind} ${label}: ${typeof shown === "number" ? +shown.toFixed(6) : shown}${off(options) ? " (disabled)" : ""}`);
    return changed;
  };
  const container = (kind) => (title, draw, options) => {
    widgets.push(`${kind} ${title}`);
    draw(ui);
  };
  const canvas = { line() {}, polygon() {}, rect() {}, circle() {}, text() {} };
  const ui = {
    text: (text, options) => widgets.push(`text${options?.tone ? ` (${options.tone})` : ""} ${text}`),
    heading: (text) => widgets.push(`heading ${text}`),
    separator: () => {},
    spacing: () => {},
    readOnly: (label, value) => widgets.push(`readOnly ${label}: ${value}`),
    textField: field("textField"), textBox: field("textBox"), number: field("number"), integer: field("integer"),
    length: field("length"), angle: field("angle"), slider: field("slider"), checkbox: field("checkbox"),
    toggle: field("toggle"), radio: field("radio"), dropdown: field("dropdown"), color: field("color"),
    material: field("material"),
    button: (label, options) => {
      widgets.push(`button ${label}${off(options) ? " (disabled)" : ""}`);
      return !off(options) && changes[label] === true;
    },
    table: (label, columns, rows, selection, options) => {
      widgets.push(`table ${label}: ${rows.map((row) => row.cells.join("/")).join(", ")}`);
      if (label in changes) return changes[label];
      return selection === null ? [] : [].concat(selection);
    },
    canvas: (label, height, draw) => {
      widgets.push(`canvas ${label}`);
      draw(canvas);
    },
    progress: (fraction, text) => widgets.push(`progress ${fraction}`),
    section: container("section"),
    tabs: (tabs) => {
      for (const [title, draw] of Object.entries(tabs)) {
        widgets.push(`tab ${title}`);
        draw(ui);
      }
    },
    row: (draw) => draw(ui),
    columns: (...draws) => draws.forEach((draw) => draw(ui)),
    disabled: (flag, draw) => {
      disabledDepth += flag ? 1 : 0;
      try {
        draw(ui);
      } finally {
        disabledDepth -= flag ? 1 : 0;
      }
    },
    close: () => widgets.push("close"),
  };
  return { ui, widgets };
}

// A chosen file that keeps what the plugin writes.
export function makeFile(name) {
  const file = {
    name,
    written: null,
    writeText(text) { file.written = text; },
    writeBytes(bytes) { file.written = bytes; },
  };
  return file;
}
)js";

}  // namespace plugins::testing
