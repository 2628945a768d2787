// A stand-in for the plugin host's PluginContext, as a module the test scripts import ("./fake-context.js"): it
// records what a plugin registers and lets a script run the plugin's commands and file formats against the model.
#pragma once

#include <string_view>

namespace plugins::testing {

constexpr std::string_view kFakeContextModule = R"js(
export function makeContext(info, features = []) {
  const record = {
    commands: new Map(), tools: new Map(), exporters: new Map(), importers: new Map(), surfaces: new Map(),
    properties: new Map(), overlays: [], snapProviders: [], pickables: [], listeners: [], messages: [],
  };
  const settings = new Map();
  let documentData;
  const entityData = new Map();
  const listen = (name) => (listener) => {
    record.listeners.push(name);
    return () => {};
  };
  const surface = (kind) => (definition) => {
    record.surfaces.set(definition.id, { kind, ...definition });
    return { id: definition.id, isOpen: true, show() {}, hide() {}, close() {} };
  };
  const context = {
    ...info,
    features,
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
