// Builds the plugin API on top of the plugin natives and the internals of the public prelude. Evaluated once per
// plugin engine as strict global code; its value is the function the engine calls with `native` and those
// internals, and that function returns the entries through which the host drives the plugin.
//
// As in the public prelude, only the functions written as parenthesized function expressions are compiled with it:
// those every plugin's start calls and those of a command's run. The others are compiled in an engine when it first
// calls them, which spares every other engine making them.
(function (native, core) {
  "use strict";

  // Letters, digits, dots, dashes or underscores, at least one. Checked without a regular expression: the first
  // one made every engine build its regular expression support while it started.
  const isIdCharacter = (function (character) {
    return (character >= "a" && character <= "z") || (character >= "A" && character <= "Z") ||
      (character >= "0" && character <= "9") || character === "." || character === "_" || character === "-";
  });
  const isId = (function (value) {
    if (typeof value !== "string" || value === "") return false;
    for (let index = 0; index < value.length; index++) {
      if (!isIdCharacter(value[index])) return false;
    }
    return true;
  });
  const isFunction = (function (value) {
    return typeof value === "function";
  });
  const isThenable = (function (value) {
    return value !== null && (typeof value === "object" || typeof value === "function") && isFunction(value.then);
  });
  const messageOf = (error) => (error instanceof Error ? error.message : core.format(error));
  const toJson = (value, what) => {
    const text = JSON.stringify(value);
    if (text === undefined) throw new TypeError(`${what} must be JSON values`);
    return text;
  };

  // Several failures of callbacks that must not stop each other are thrown together.
  const throwCollected = (function (errors, what) {
    if (errors.length === 1) throw errors[0];
    if (errors.length > 1) {
      throw new AggregateError(errors, `${errors.length} plugin ${what} failed: ${errors.join("; ")}`);
    }
  });

  // Code that may only read: edits and tool selection are refused with the reasons while `body` runs.
  const restricted = (editReason, toolReason, body) => {
    const level = native.restrictAccess(editReason, toolReason);
    try {
      return body();
    } finally {
      native.restoreAccess(level);
    }
  };

  // --- State of the plugin ---------------------------------------------------------------------------------------

  const commands = new Map();
  // The ids of `commands` in the order of their first registration, walked by index: iterating the map itself made
  // every engine copy in the engine's own iterator code.
  const commandIds = [];
  const tools = new Map();
  const eventNames = [
    "documentClosed",
    "documentOpened",
    "activeContextChanged",
    "selectionChanged",
    "modelChanged",
    "cameraChanged",
    "viewResized",
  ];
  // Filled by a loop: a map built from an array mapped over made every engine copy in the engine's own code for both.
  const listeners = new Map();
  for (let index = 0; index < eventNames.length; index++) listeners.set(eventNames[index], new Set());
  const timers = new Map();
  let nextTimerId = 1;
  const userWaits = new Set();
  let info = null;
  let moduleDeactivate = null;

  // --- Commands and tools ----------------------------------------------------------------------------------------

  const registerCommand = (function (definition) {
    if (definition === null || typeof definition !== "object") {
      throw new TypeError("registerCommand expects a command definition object");
    }
    const {
      id,
      title,
      tip = "",
      when = "always",
      contextMenu = false,
      shortcut = "",
      icon = "",
      toolbar = false,
      run,
      isEnabled,
      isChecked,
    } = definition;
    if (!isId(id)) throw new TypeError("Command ids must be letters, digits, dots, dashes or underscores");
    if (typeof title !== "string" || title === "") throw new TypeError("Command titles must be non-empty strings");
    if (typeof tip !== "string") throw new TypeError("Command tips must be strings");
    if (when !== "always" && when !== "selection") {
      throw new RangeError('A command\'s "when" must be "always" or "selection"');
    }
    if (!isFunction(run)) throw new TypeError("Commands need a run function");
    if (typeof shortcut !== "string") throw new TypeError("Command shortcuts must be strings");
    if (typeof icon !== "string") throw new TypeError("Command icons must be paths, relative to the plugin folder");
    if ((isEnabled !== undefined && !isFunction(isEnabled)) || (isChecked !== undefined && !isFunction(isChecked))) {
      throw new TypeError("A command's isEnabled and isChecked must be functions");
    }
    if (tools.has(id)) throw new TypeError(`The tool '${id}' already uses this id`);
    const checkable = isChecked !== undefined;
    native.registerCommand(id, title, tip, when, !!contextMenu, shortcut,
      isEnabled !== undefined || checkable, checkable, icon, !!toolbar, false, true);
    if (!commands.has(id)) commandIds.push(id);
    commands.set(id, { run, isEnabled, isChecked });
  });

  // The rest is made on first use (plugin-tools.js): most plugins register no tool, and making it cost a part of
  // every plugin's start.
  let tooling = null;
  const toolsMade = () => {
    tooling ??= native.makeSection("quarvel:plugin-tools", native, core, {
      commands, tools, surfaces, isFunction, isId, isThenable, makeView, restricted,
    });
    return tooling;
  };
  const registerTool = (definition) => toolsMade().registerTool(definition);
  const runTool = (id, events) => toolsMade().runTool(id, events);

  // --- Previews and overlays ---------------------------------------------------------------------------------------

  // The rest is made on first use (plugin-viewport.js): most plugins draw no preview and hook nothing into the
  // viewport, and making it cost a part of every plugin's start.
  let viewportHooks = null;
  const viewportMade = () => {
    viewportHooks ??= native.makeSection("quarvel:plugin-viewport", native, core, {
      imageIds: imageIdsMade(), info: () => info, isFunction, isThenable, messageOf, viewport,
    });
    return viewportHooks;
  };
  const makeView = (shapes, transformation) => viewportMade().makeView(shapes, transformation);
  const addOverlay = (draw) => viewportMade().addOverlay(draw);
  const addSnapProvider = (provide) => viewportMade().addSnapProvider(provide);
  const addPickableItems = (definition) => viewportMade().addPickableItems(definition);
  const runViewportHooks = () => viewportMade().runViewportHooks();
  const deleteItems = (ids) => viewportMade().deleteItems(ids);

  // --- Change listeners ------------------------------------------------------------------------------------------

  const listen = (function (event) {
    return (function (listener) {
      if (!isFunction(listener)) throw new TypeError("Change listeners must be functions");
      const entry = { listener };
      const set = listeners.get(event);
      set.add(entry);
      native.setListening(event, true);
      let removed = false;
      return () => {
        if (removed) return;
        removed = true;
        set.delete(entry);
        native.setListening(event, set.size > 0);
      };
    });
  });

  // --- Timers ----------------------------------------------------------------------------------------------------

  const sendTimerDue = () => {
    let due = -1;
    for (const timer of timers.values()) {
      if (due < 0 || timer.due < due) due = timer.due;
    }
    native.setTimerDue(due);
  };

  const addTimer = (what, callback, delay, interval, animation) => {
    if (!isFunction(callback)) throw new TypeError(`${what} needs a callback function`);
    const milliseconds = delay === undefined || delay === null ? 0 : Number(delay);
    if (!Number.isFinite(milliseconds) || milliseconds < 0) {
      throw new RangeError(`${what} needs a delay of zero or more milliseconds`);
    }
    const id = nextTimerId++;
    const now = native.now();
    timers.set(id, {
      id,
      callback,
      due: now + milliseconds,
      interval: interval ? milliseconds : animation ? 0 : null,
      animation,
      start: now,
      last: now,
    });
    sendTimerDue();
    return id;
  };

  const runTimers = () => {
    const now = native.now();
    const due = [...timers.values()].filter((timer) => timer.due <= now);
    due.sort((a, b) => a.due - b.due || a.id - b.id);
    const errors = [];
    for (const timer of due) {
      if (timers.get(timer.id) !== timer) continue;
      if (timer.interval === null) timers.delete(timer.id);
      else if (timer.interval > 0) {
        timer.due += timer.interval * (Math.floor((now - timer.due) / timer.interval) + 1);
      } else timer.due = now;
      try {
        let result;
        if (timer.animation) {
          result = timer.callback((now - timer.start) / 1000, (now - timer.last) / 1000);
          timer.last = now;
          if (result === false) timers.delete(timer.id);
        } else result = timer.callback();
        if (isThenable(result)) {
          throw new TypeError(
            "Timer callbacks must be synchronous: don't use async functions or await in them");
        }
      } catch (error) {
        timers.delete(timer.id);
        errors.push(error);
      }
    }
    sendTimerDue();
    throwCollected(errors, "timers");
    return "";
  };

  // --- Numbers and text for the user ------------------------------------------------------------------------------

  const readNumberFormat = () => {
    const [decimal, group, list, grouping, groupingRepeats] = native.numberFormat();
    return Object.freeze({ decimal, group, list, grouping: Object.freeze(grouping), groupingRepeats });
  };

  // Groups are cut from the right; past the listed sizes the last one repeats, or the rest stays one group.
  const groupDigits = (digits, format) => {
    const sizes = format.grouping;
    if (sizes.length === 0 || format.group === "") return digits;
    const groups = [];
    let end = digits.length;
    for (let index = 0; end > 0; ++index) {
      let size = index < sizes.length ? sizes[index] : format.groupingRepeats ? sizes[sizes.length - 1] : end;
      // A size of zero or less would never end.
      if (!(size > 0)) size = end;
      const start = Math.max(0, end - size);
      groups.unshift(digits.slice(start, end));
      end = start;
    }
    return groups.join(format.group);
  };

  const formatNumber = (value, options) => {
    core.finite(value, "Formatted values");
    if (options !== undefined && (options === null || typeof options !== "object")) {
      throw new TypeError("Number format options must be objects");
    }
    const { decimals, grouping = true } = options || {};
    if (decimals !== undefined) {
      core.finite(decimals, "Decimals");
      if (!Number.isInteger(decimals) || decimals < 0 || decimals > 20) {
        throw new RangeError("Decimals must be whole numbers from 0 to 20");
      }
    }
    const format = readNumberFormat();
    const magnitude = Math.abs(value);
    const text = decimals === undefined ? String(magnitude) : magnitude.toFixed(decimals);
    const exponentAt = text.search(/[eE]/);
    const mantissa = exponentAt < 0 ? text : text.slice(0, exponentAt);
    const exponent = exponentAt < 0 ? "" : text.slice(exponentAt);
    const point = mantissa.indexOf(".");
    const whole = point < 0 ? mantissa : mantissa.slice(0, point);
    const grouped = grouping && exponentAt < 0 ? groupDigits(whole, format) : whole;
    const fraction = point < 0 ? "" : format.decimal + mantissa.slice(point + 1);
    const sign = value < 0 && /[1-9]/.test(mantissa) ? "-" : "";
    return sign + grouped + fraction + exponent;
  };

  const formatCsv = (rows) => {
    const refuse = () => new TypeError("CSV rows must be an array of arrays");
    if (!Array.isArray(rows)) throw refuse();
    const { list } = readNumberFormat();
    const field = (cell) => {
      let text;
      if (cell === null || cell === undefined) text = "";
      else if (typeof cell === "number") text = Number.isFinite(cell) ? formatNumber(cell, { grouping: false }) : "";
      else text = String(cell);
      const quoted = (list !== "" && text.includes(list)) || /["\r\n]/.test(text) || /^\s|\s$/.test(text);
      return quoted ? `"${text.replace(/"/g, '""')}"` : text;
    };
    return rows
      .map((row) => {
        if (!Array.isArray(row)) throw refuse();
        return row.map(field).join(list) + "\r\n";
      })
      .join("");
  };

  // --- The viewport ------------------------------------------------------------------------------------------------

  const viewport = Object.freeze({
    get camera() {
      const [eye, target, up, perspective, fieldOfView] = native.viewportState();
      return core.Camera[core.token](eye, target, up, perspective, fieldOfView);
    },
    get width() {
      return native.viewportState()[5];
    },
    get height() {
      return native.viewportState()[6];
    },
    setCamera(camera, options) {
      if (!(camera instanceof core.Camera)) throw new TypeError("setCamera expects a Camera");
      if (options !== undefined && (options === null || typeof options !== "object")) {
        throw new TypeError("Camera move options must be objects");
      }
      const duration = core.finite((options || {}).duration ?? 0, "duration");
      const xyz = (value) => [value.x, value.y, value.z];
      native.setViewportCamera(xyz(camera.eye), xyz(camera.target), xyz(camera.up), camera.perspective,
        camera.fieldOfView, duration * 1000);
    },
    project(point) {
      const projected = native.projectToViewport(core.triple(point, "Points"));
      return projected === null ? null : Object.freeze(projected);
    },
    ray(x, y) {
      const found = native.viewportRay(core.finite(x, "Screen points"), core.finite(y, "Screen points"));
      return found === null
        ? null
        : Object.freeze({ origin: core.Point3d.from(found[0]), direction: core.Vector3d.from(found[1]) });
    },
  });

  // --- The context ---------------------------------------------------------------------------------------------

  const settingKey = (function (key) {
    if (typeof key !== "string" || key === "") throw new TypeError("Setting keys must be non-empty strings");
    return key;
  });
  const settings = Object.freeze({
    get: (function (key, defaultValue) {
      const text = native.getSetting(settingKey(key));
      return text === null ? defaultValue : JSON.parse(text);
    }),
    set: (function (key, value) {
      settingKey(key);
      native.setSetting(key, value === undefined ? "" : toJson(value, "Settings"));
    }),
  });

  const parsedOrUndefined = (text) => (text === null ? undefined : JSON.parse(text));
  const documentData = Object.freeze({
    get: () => parsedOrUndefined(native.getDocumentData()),
    set(value) {
      const text = value === undefined ? "" : toJson(value, "Document data");
      // Inside an open operation the change joins it; otherwise it is an undo step of its own.
      if (native.inOperation()) native.setDocumentData(text);
      else core.model.operation(`Change ${info.name} Data`, () => native.setDocumentData(text));
    },
  });

  const entityData = Object.freeze({
    get: (holder) => parsedOrUndefined(native.getEntityData(core.id(holder))),
    set(holder, value) {
      const text = value === undefined ? "" : toJson(value, "Entity data");
      const change = () => native.setEntityData(core.id(holder), text);
      // Inside an open operation a refusal aborts that operation; otherwise the change is an undo step of its own.
      if (native.inOperation()) core.mutate(change);
      else core.model.operation(`Change ${info.name} Data`, change);
    },
  });

  const skpAttributes = (holder) =>
    parsedOrUndefined(holder === undefined ? native.getSkpModelAttributes() : native.getSkpAttributes(core.id(holder)));

  const label = (value, what) => {
    if (typeof value !== "string") throw new TypeError(`${what} must be strings`);
    return value;
  };
  const data = Object.freeze({
    readText: (name) => native.readDataFile(label(name, "Data file names"), false),
    readBytes: (name) => native.readDataFile(label(name, "Data file names"), true),
    writeText: (name, text) => native.writeDataFile(label(name, "Data file names"), label(text, "Text to write")),
    writeBytes: (name, bytes) => native.writeDataFile(label(name, "Data file names"), bytes),
    remove: (name) => native.removeDataFile(label(name, "Data file names")),
    list: () => Object.freeze(native.listDataFiles()),
  });
  // Chosen files, file dialogs, importers and exporters and fetches are made on first use (plugin-files.js): most
  // plugins use none of them, and making them cost a part of every plugin's start.
  let filing = null;
  const filesMade = () => {
    filing ??= native.makeSection("quarvel:plugin-files", native, core, {
      isFunction, isId, isThenable, label, userWaits,
    });
    return filing;
  };
  const askForFile = (save, options) => filesMade().askForFile(save, options);
  const answerFileDialog = (answer) => filesMade().answerFileDialog(answer);
  const registerFormat = (function (exporter) {
    return (definition) => filesMade().registerFormat(exporter)(definition);
  });
  const runFileFormat = (id, request) => filesMade().runFileFormat(id, request);
  const requestFetch = (url, options) => filesMade().requestFetch(url, options);
  const answerFetch = (answer) => filesMade().answerFetch(answer);

  const files = Object.freeze({
    data,
    open: (options) => askForFile(false, options),
    save: (options) => askForFile(true, options),
  });

  // Host image ids of the handles this prelude made; views accept only those. The map is made with the first handle
  // or section that needs it.
  let imageIds = null;
  const imageIdsMade = () => (imageIds ??= new WeakMap());
  const imageHandle = ([id, width, height]) => {
    const handle = Object.freeze({
      width,
      height,
      pixels: () => native.imagePixels(id),
      toPng: () => native.encodeImagePng(id),
      dispose: () => native.disposeImage(id),
      toString: () => `Image(${width} x ${height})`,
    });
    imageIdsMade().set(handle, id);
    return handle;
  };
  const loadImage = (path) => {
    if (typeof path !== "string") {
      throw new TypeError("loadImage expects the path of a PNG or JPEG file in the plugin folder");
    }
    return imageHandle(native.loadImage(path));
  };
  const createImage = (source) => {
    const isBytes = source instanceof Uint8Array || source instanceof ArrayBuffer;
    if (source !== null && typeof source === "object" && !isBytes) {
      const width = core.finite(source.width, "Image widths");
      const height = core.finite(source.height, "Image heights");
      return imageHandle(native.createImageFromPixels(width, height, source.pixels));
    }
    return imageHandle(native.createImage(source));
  };

  const makeContext = (function () {
    const context = {
      id: info.id,
      name: info.name,
      version: info.version,
      registerCommand,
      registerTool,
      selectDefaultTool: () => native.selectTool(""),
      showMessage: (text) => native.showMessage(core.format(text)),
      get locale() {
        return native.locale();
      },
      get numberFormat() {
        return readNumberFormat();
      },
      formatNumber,
      formatCsv,
      get permissions() {
        const [filesDialog, pluginData, network] = native.permissions();
        return Object.freeze({ filesDialog, pluginData, network: Object.freeze(network) });
      },
      get features() {
        return Object.freeze(native.features());
      },
      settings,
      documentData,
      entityData,
      skpAttributes,
      files,
      fetch: requestFetch,
      registerImporter: registerFormat(false),
      registerExporter: registerFormat(true),
      loadImage,
      createImage,
      viewport,
      addPanel,
      showDialog,
      alert,
      confirm,
      addPropertiesSection,
      addOverlay,
      addSnapProvider,
      addPickableItems,
      get selectedItems() {
        return Object.freeze(native.selectedItems());
      },
      setTimeout: (callback, delay) => addTimer("setTimeout", callback, delay, false, false),
      setInterval: (callback, interval) => addTimer("setInterval", callback, interval, true, false),
      animate: (frame) => addTimer("animate", frame, 0, false, true),
      clearTimer: (id) => {
        if (timers.delete(id)) sendTimerDue();
      },
      // One per name of eventNames, written out: adding them to the object in a loop cost a small plugin's start
      // more than the rest of the context.
      onDocumentClosed: listen("documentClosed"),
      onDocumentOpened: listen("documentOpened"),
      onActiveContextChanged: listen("activeContextChanged"),
      onSelectionChanged: listen("selectionChanged"),
      onModelChanged: listen("modelChanged"),
      onCameraChanged: listen("cameraChanged"),
      onViewResized: listen("viewResized"),
    };
    return Object.freeze(context);
  });

  // --- Surfaces: panels, dialogs and Properties sections ----------------------------------------------------------

  // Surfaces by id: kind, definition, the drafts of their forms, and for a Properties section the containers shown.
  const surfaces = new Map();
  // The rest is made on first use (plugin-surfaces.js): most plugins show no surface, and making it cost a good part
  // of a small plugin's start.
  let surfacing = null;
  const surfacesMade = () => {
    surfacing ??= native.makeSection("quarvel:plugin-surfaces", native, core, {
      surfaces, imageIds: imageIdsMade(), info: () => info, isFunction, isId, isThenable, label, restricted,
    });
    return surfacing;
  };
  const addPanel = (definition) => surfacesMade().addPanel(definition);
  const showDialog = (definition) => surfacesMade().showDialog(definition);
  const alert = (message, options) => surfacesMade().alert(message, options);
  const confirm = (message, options) => surfacesMade().confirm(message, options);
  const addPropertiesSection = (definition) => surfacesMade().addPropertiesSection(definition);
  const drawSurface = (action, id, inputs) => surfacesMade().drawSurface(action, id, inputs);

  // --- Entries ---------------------------------------------------------------------------------------------------

  const start = (function (namespace, identity) {
    if (namespace === null || typeof namespace !== "object" || !isFunction(namespace.activate)) {
      throw "The plugin's entry module must export a function named activate";
    }
    info = Object.freeze({ id: identity.id, name: identity.name, version: identity.version });
    moduleDeactivate = isFunction(namespace.deactivate) ? namespace.deactivate : null;
    return namespace.activate(makeContext());
  });

  const dispatch = (function (id) {
    const command = commands.get(id);
    if (command === undefined) throw new ReferenceError(`This plugin has no command '${id}'`);
    let waited = false;
    let endRun = null;
    const wait = () => {
      waited = true;
      userWaits.delete(wait);
      if (endRun !== null) endRun();
    };
    userWaits.add(wait);
    let result;
    try {
      result = command.run();
    } catch (error) {
      userWaits.delete(wait);
      throw error;
    }
    if (!isThenable(result)) {
      userWaits.delete(wait);
      return result;
    }
    return new Promise((resolve, reject) => {
      endRun = resolve;
      if (waited) resolve();
      Promise.resolve(result).then(
        (value) => {
          userWaits.delete(wait);
          resolve(value);
        },
        (error) => {
          userWaits.delete(wait);
          if (waited) native.showMessage(`${info.name}: ${messageOf(error)}`);
          else reject(error);
        });
    });
  });

  // Sends the state of every command with an isEnabled or isChecked, then throws the failures of all of them.
  const sendCommandStates = (function (errors) {
    for (let index = 0; index < commandIds.length; index++) {
      const id = commandIds[index];
      const command = commands.get(id);
      if (command.isEnabled === undefined && command.isChecked === undefined) continue;
      try {
        const enabled = command.isEnabled === undefined ? true : Boolean(command.isEnabled());
        const checked = command.isChecked !== undefined && Boolean(command.isChecked());
        native.setCommandState(id, enabled, checked);
      } catch (error) {
        native.setCommandState(id, false, false);
        errors.push(error);
      }
    }
    throwCollected(errors, "callbacks");
  });

  const notifyListeners = async (events) => {
    const errors = [];
    for (const name of events) {
      for (const entry of [...(listeners.get(name) || [])]) {
        try {
          await entry.listener();
        } catch (error) {
          errors.push(error);
        }
      }
    }
    sendCommandStates(errors);
  };

  // Without events nothing is awaited, so the call stays synchronous (an async function's first call cost every
  // plugin's start a good part of it); a failure is still handed back as a rejected promise.
  const notify = (function (events) {
    if (events.length > 0) return notifyListeners(events);
    try {
      sendCommandStates([]);
    } catch (error) {
      return Promise.reject(error);
    }
  });

  const surface = async (action, id, inputs) => {
    switch (action) {
      case "tool":
        return runTool(id, inputs);
      case "timers":
        return runTimers();
      case "viewport":
        return runViewportHooks();
      case "deleteItems":
        return deleteItems(inputs);
      case "fileDialog":
        answerFileDialog(inputs);
        return "";
      case "fileFormat":
        return runFileFormat(id, inputs);
      case "fetch":
        answerFetch(inputs);
        return "";
      default:
        return drawSurface(action, id, inputs);
    }
  };

  const deactivate = () => (moduleDeactivate === null ? undefined : moduleDeactivate());

  return Object.freeze({ start, dispatch, notify, surface, deactivate });
})
