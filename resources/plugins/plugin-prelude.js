// Builds the plugin API on top of the plugin natives and the internals of the public prelude. Evaluated once per
// plugin engine as strict global code; its value is the function the engine calls with `native` and those
// internals, and that function returns the entries through which the host drives the plugin.
(function (native, core) {
  "use strict";

  const idPattern = /^[A-Za-z0-9._-]+$/;
  const isId = (value) => typeof value === "string" && idPattern.test(value);
  const isFunction = (value) => typeof value === "function";
  const isThenable = (value) =>
    value !== null && (typeof value === "object" || typeof value === "function") && isFunction(value.then);
  const messageOf = (error) => (error instanceof Error ? error.message : core.format(error));
  const toJson = (value, what) => {
    const text = JSON.stringify(value);
    if (text === undefined) throw new TypeError(`${what} must be JSON values`);
    return text;
  };

  // Several failures of callbacks that must not stop each other are thrown together.
  const throwCollected = (errors, what) => {
    if (errors.length === 1) throw errors[0];
    if (errors.length > 1) {
      throw new AggregateError(errors, `${errors.length} plugin ${what} failed: ${errors.join("; ")}`);
    }
  };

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
  const tools = new Map();
  const toolStates = new WeakMap();
  const eventNames = [
    "documentClosed",
    "documentOpened",
    "activeContextChanged",
    "selectionChanged",
    "modelChanged",
    "cameraChanged",
    "viewResized",
  ];
  const listeners = new Map(eventNames.map((name) => [name, new Set()]));
  const timers = new Map();
  let nextTimerId = 1;
  const userWaits = new Set();
  let info = null;
  let moduleDeactivate = null;

  // --- Commands and tools ----------------------------------------------------------------------------------------

  const registerCommand = (definition) => {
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
    native.registerCommand(id, title, tip, when, Boolean(contextMenu), shortcut,
      isEnabled !== undefined || checkable, checkable, icon, Boolean(toolbar), false, true);
    commands.set(id, { run, isEnabled, isChecked });
  };

  const toolHandlers = ["activate", "deactivate", "suspend", "resume", "onMouseMove", "onMouseDown", "onMouseUp",
    "onDoubleClick", "onKeyDown", "onKeyUp", "onValue", "onCancel", "draw", "options"];
  const handlerOfEvent = {
    activate: "activate",
    deactivate: "deactivate",
    suspend: "suspend",
    resume: "resume",
    move: "onMouseMove",
    down: "onMouseDown",
    up: "onMouseUp",
    doubleClick: "onDoubleClick",
    keyDown: "onKeyDown",
    keyUp: "onKeyUp",
    value: "onValue",
    cancel: "onCancel",
  };
  const synchronousHandlers = "Tool handlers must be synchronous: don't use async functions or await";

  const registerTool = (definition) => {
    if (definition === null || typeof definition !== "object") {
      throw new TypeError("registerTool expects a tool definition object");
    }
    const { id, title, tip = "", shortcut = "", icon = "", toolbar = false, snap = true } = definition;
    if (!isId(id)) throw new TypeError("Tool ids must be letters, digits, dots, dashes or underscores");
    if (typeof title !== "string" || title === "") throw new TypeError("Tool titles must be non-empty strings");
    if (commands.has(id)) throw new TypeError(`The command '${id}' already uses this id`);
    for (const name of toolHandlers) {
      if (definition[name] !== undefined && !isFunction(definition[name])) {
        throw new TypeError(`A tool's ${name} must be a function`);
      }
    }
    if (typeof tip !== "string" || typeof shortcut !== "string" || typeof icon !== "string") {
      throw new TypeError("A tool's tip, shortcut and icon must be strings");
    }
    native.registerCommand(id, title, tip, "always", false, shortcut, false, true, icon, Boolean(toolbar), true,
      Boolean(snap));
    const shown = { status: "", label: "", value: "", reference: null };
    const handle = Object.freeze({
      id,
      get status() {
        return shown.status;
      },
      set status(value) {
        shown.status = value === undefined ? "" : core.format(value);
      },
      get measurement() {
        return Object.freeze({ label: shown.label, value: shown.value });
      },
      set measurement(value) {
        if (value === null || typeof value !== "object") {
          throw new TypeError("A tool's measurement is an object with a label and a value");
        }
        shown.label = value.label === undefined ? "" : core.format(value.label);
        shown.value = value.value === undefined ? "" : core.format(value.value);
      },
      get reference() {
        return shown.reference;
      },
      set reference(value) {
        shown.reference = value === undefined || value === null ? null : core.Point3d.from(value);
      },
      select() {
        native.selectTool(id);
      },
    });
    toolStates.set(handle, shown);
    // A tool's options show in a surface of their own while the tool is active.
    let optionsSurface = null;
    if (isFunction(definition.options)) {
      optionsSurface = `@tool/${id}`;
      native.addSurface(optionsSurface, title, "toolOptions", false, 0, 0);
      surfaces.set(optionsSurface, { kind: "toolOptions", definition: { draw: (ui) => definition.options(ui) },
        drafts: new Map(), containerDrafts: new WeakMap(), previous: null, shown: null });
    }
    tools.set(id, { definition, handle, optionsSurface });
    return handle;
  };

  const toolEvent = (raw) => {
    const find = (id) => (id === null || id === undefined ? null : native.findEntity(id));
    const entity = (id) => {
      const found = find(id);
      return found === null ? null : core.wrap(found);
    };
    const path = (ids) => Object.freeze((ids || []).map(find).filter((found) => found !== null).map(core.wrap));
    // Positions in the coordinates of the context being edited, as it is when the event is handled.
    const transformation = activeTransformation();
    const world = raw.point ? core.Point3d.from(raw.point.position) : null;
    const point = raw.point
      ? Object.freeze({
        position: transformation === null ? world : transformation.inverse().multiply(world),
        worldPosition: world,
        inferences: Object.freeze([...(raw.point.inferences || [])]),
        vertex: entity(raw.point.vertex),
        edge: entity(raw.point.edge),
        face: entity(raw.point.face),
        path: path(raw.point.path),
      })
      : null;
    const picked = raw.picked ? Object.freeze({ entity: entity(raw.picked.leaf), path: path(raw.picked.path) }) : null;
    return Object.freeze({
      type: raw.type,
      x: raw.x,
      y: raw.y,
      shift: Boolean(raw.shift),
      ctrl: Boolean(raw.ctrl),
      alt: Boolean(raw.alt),
      repeat: Boolean(raw.repeat),
      key: raw.key ?? null,
      text: raw.text ?? null,
      reason: raw.reason ?? null,
      point,
      picked,
    });
  };

  const runTool = (id, events) => {
    const tool = tools.get(id);
    if (tool === undefined) throw new ReferenceError("This plugin has no such tool");
    const { definition, handle, optionsSurface } = tool;
    for (const raw of events || []) {
      if (optionsSurface !== null && (raw.type === "activate" || raw.type === "deactivate")) {
        native.setSurfaceOpen(optionsSurface, raw.type === "activate");
      }
      const handler = definition[handlerOfEvent[raw.type]];
      if (!isFunction(handler)) continue;
      const event = toolEvent(raw);
      let result;
      if (raw.type === "value") result = handler.call(definition, raw.text ?? "", event);
      else if (raw.type === "cancel") result = handler.call(definition, raw.reason ?? "", event);
      else result = handler.call(definition, event);
      if (isThenable(result)) throw new TypeError(synchronousHandlers);
    }
    const shapes = [];
    const transformation = activeTransformation();
    if (isFunction(definition.draw)) {
      restricted("", "A tool's draw only describes its preview; select tools in its event handlers", () => {
        const view = makeView(shapes, transformation);
        if (isThenable(definition.draw.call(definition, view))) throw new TypeError(synchronousHandlers);
      });
    }
    const shown = toolStates.get(handle);
    let reference = null;
    if (shown.reference !== null) {
      const world = transformation === null ? shown.reference : transformation.multiply(shown.reference);
      reference = [world.x, world.y, world.z];
    }
    return JSON.stringify({
      status: shown.status,
      measurementLabel: shown.label,
      measurement: shown.value,
      reference,
      shapes,
    });
  };

  // --- Previews and overlays ---------------------------------------------------------------------------------------

  const stipples = new Set(["solid", "dashed", "dotted"]);
  const defaultColor = Object.freeze({ r: 0.1, g: 0.1, b: 0.1, a: 1 });

  // A preview view collects shapes; `transformation` (null for none) maps model points of the context being edited.
  const makeView = (shapes, transformation) => {
    const readStyle = (style) => {
      if (style !== undefined && (style === null || typeof style !== "object")) {
        throw new TypeError("Preview styles must be objects");
      }
      const given = style || {};
      const stipple = given.stipple ?? "solid";
      if (!stipples.has(stipple)) throw new RangeError("A stipple is \"solid\", \"dashed\" or \"dotted\"");
      let color = defaultColor;
      if (given.color !== undefined && given.color !== null) {
        const [r, g, b, a] = core.rgba(given.color);
        color = { r, g, b, a };
      }
      const width = given.width === undefined ? undefined : core.finite(given.width, "Widths");
      if (width !== undefined && width < 0) throw new RangeError("Widths must be 0 or more");
      return { screen: Boolean(given.screen), color, width, stipple, given };
    };
    const readPoints = (points, screen) => {
      if (!Array.isArray(points)) throw new TypeError("Preview points must be an array");
      return points.map((point) => {
        if (screen) {
          if (!Array.isArray(point) || point.length < 2) throw new TypeError("Screen points must be [x, y] arrays");
          return [core.finite(point[0], "Screen points"), core.finite(point[1], "Screen points")];
        }
        let at = core.Point3d.from(point);
        if (transformation !== null) at = transformation.multiply(at);
        return [at.x, at.y, at.z];
      });
    };
    const add = (kind, points, style, extra = {}, defaultWidth = 1) => {
      const read = readStyle(style);
      shapes.push({
        kind,
        points: readPoints(points, read.screen),
        screen: read.screen,
        color: read.color,
        width: read.width ?? defaultWidth,
        stipple: read.stipple,
        ...extra,
      });
    };
    const box = (origin, size, style) => {
      // The declarations' form: a bounding box and the style.
      if (origin !== null && typeof origin === "object" && origin.min !== undefined && origin.max !== undefined &&
        !Array.isArray(origin)) {
        const [low, high] = [core.Point3d.from(origin.min), core.Point3d.from(origin.max)];
        return box(low, [high.x - low.x, high.y - low.y, high.z - low.z], size);
      }
      const read = readStyle(style);
      if (read.screen) throw new TypeError("Boxes are in model space; draw screen rectangles with polyline");
      const placed = read.given.transformation;
      if (placed !== undefined && !(placed instanceof core.Transformation)) {
        throw new TypeError("A box's transformation must be a Transformation");
      }
      const [width, depth, height] = core.triple(size, "Box sizes");
      const start = core.Point3d.from(origin);
      const corners = [];
      for (let i = 0; i < 8; i += 1) {
        let corner = new core.Point3d(start.x + (i & 1 ? width : 0), start.y + (i & 2 ? depth : 0),
          start.z + (i & 4 ? height : 0));
        if (placed !== undefined) corner = placed.multiply(corner);
        corners.push(corner);
      }
      const edges = [0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7];
      add("lines", edges.map((index) => corners[index]), { ...read.given, transformation: undefined });
    };
    const image = (handle, corners, style) => {
      const id = imageIds.get(handle);
      if (id === undefined) {
        throw new TypeError("view.image draws an image from context.loadImage or context.createImage");
      }
      if (!Array.isArray(corners) || corners.length !== 4) {
        throw new TypeError("An image needs four corners: its top left, top right, bottom right and bottom left");
      }
      const opacity = core.finite((style || {}).opacity ?? 1, "Opacity");
      add("image", corners, style, { image: id, opacity: Math.min(1, Math.max(0, opacity)) });
    };
    return Object.freeze({
      lines: (points, style) => add("lines", points, style),
      polyline: (points, style) => add("polyline", points, style),
      polygon: (points, style) => add("polygon", points, style),
      points: (points, style) => add("points", points, style, {}, 6),
      // Also as the declarations give it: the content first.
      text: (position, content, style) =>
        typeof position === "string"
          ? add("text", [content], style, { text: position })
          : add("text", [position], style, { text: core.format(content) }),
      box,
      image,
    });
  };

  // The transformation of the context being edited; null for the model's root.
  const activeTransformation = () => {
    const path = core.model.activePath;
    return path.length === 0 ? null : core.model.activeTransformation;
  };

  const overlays = new Set();
  const snapProviders = new Set();
  const itemProviders = new Set();
  let itemOwners = new Map();

  const updateHooks = () =>
    native.setViewportHooks(overlays.size > 0 || snapProviders.size > 0 || itemProviders.size > 0);
  const addHook = (set, entry) => {
    set.add(entry);
    updateHooks();
    return () => {
      if (set.delete(entry)) updateHooks();
    };
  };
  const addOverlay = (draw) => {
    if (!isFunction(draw)) throw new TypeError("addOverlay expects a draw function");
    return addHook(overlays, { draw });
  };
  const addSnapProvider = (provide) => {
    if (!isFunction(provide)) throw new TypeError("addSnapProvider expects a function that returns snap targets");
    return addHook(snapProviders, { provide });
  };
  const addPickableItems = (definition) => {
    if (definition === null || typeof definition !== "object" || !isFunction(definition.items)) {
      throw new TypeError("addPickableItems expects an object with an items function");
    }
    if (definition.onDelete !== undefined && !isFunction(definition.onDelete)) {
      throw new TypeError("onDelete must be a function");
    }
    const onDelete = definition.onDelete === undefined ? null : definition.onDelete.bind(definition);
    return addHook(itemProviders, { items: definition.items.bind(definition), onDelete });
  };

  const xyz = (value) => {
    const point = core.Point3d.from(value);
    return [point.x, point.y, point.z];
  };
  const readSnap = (target) => {
    const refuse = () => new TypeError("Snap targets are objects with a point, a line or a plane");
    if (target === null || typeof target !== "object") throw refuse();
    if (target.label !== undefined && typeof target.label !== "string") {
      throw new TypeError("Snap target labels must be strings");
    }
    const label = target.label ?? "";
    if (target.point !== undefined) return { kind: "point", points: [xyz(target.point)], label };
    if (target.line !== undefined) {
      if (!Array.isArray(target.line) || target.line.length !== 2) throw new TypeError("A snap line is two points");
      return { kind: "line", points: target.line.map(xyz), infinite: Boolean(target.infinite), label };
    }
    if (target.plane !== undefined && target.plane !== null && typeof target.plane === "object") {
      const normal = core.Vector3d.from(target.plane.normal);
      return { kind: "plane", points: [xyz(target.plane.point)], normal: [normal.x, normal.y, normal.z], label };
    }
    throw refuse();
  };
  const readItem = (value) => {
    if (value === null || typeof value !== "object" || typeof value.id !== "string" || value.id === "") {
      throw new TypeError("Pickable items are objects with a non-empty string id");
    }
    const segments = [];
    const lines = [...(value.lines || [])];
    // Pairs of points, or (as the declarations give it) one flat list taken two at a time.
    const first = lines[0];
    const flat = first instanceof core.Point3d || (Array.isArray(first) && typeof first[0] === "number");
    if (flat && lines.length % 2 !== 0) throw new TypeError("An item's lines are pairs of points");
    for (let i = 0; flat && i < lines.length; i += 2) segments.push(xyz(lines[i]), xyz(lines[i + 1]));
    for (const line of flat ? [] : lines) {
      if (!Array.isArray(line) || line.length !== 2) throw new TypeError("An item's lines are pairs of points");
      segments.push(xyz(line[0]), xyz(line[1]));
    }
    const points = [...(value.points || [])].map(xyz);
    if (segments.length === 0 && points.length === 0) {
      throw new TypeError(`The item '${value.id}' has no lines or points to pick it by`);
    }
    return { id: value.id, segments, points };
  };

  const runViewportHooks = () => {
    const shapes = [];
    const snaps = [];
    const items = [];
    const errors = [];
    const owners = new Map();
    const failed = (set, entry, what, error) => {
      set.delete(entry);
      errors.push(`${what} was removed after it failed: ${messageOf(error)}`);
    };
    const synchronous = (result, what) => {
      if (isThenable(result)) {
        throw new TypeError(`${what} must be synchronous: don't use async functions or await in them`);
      }
      return result;
    };
    for (const entry of [...overlays]) {
      const own = [];
      try {
        synchronous(entry.draw(makeView(own, null)), "Overlays");
        shapes.push(...own);
      } catch (error) {
        failed(overlays, entry, "An overlay", error);
      }
    }
    for (const entry of [...snapProviders]) {
      try {
        const targets = synchronous(entry.provide(viewport), "Snap providers");
        snaps.push(...(targets === null || targets === undefined ? [] : [...targets].map(readSnap)));
      } catch (error) {
        failed(snapProviders, entry, "A snap provider", error);
      }
    }
    for (const entry of [...itemProviders]) {
      try {
        const given = synchronous(entry.items(viewport), "Pickable items");
        const read = [];
        const seen = new Set();
        for (const value of given === null || given === undefined ? [] : given) {
          const item = readItem(value);
          if (owners.has(item.id) || seen.has(item.id)) {
            throw new TypeError(`Two pickable items have the id '${item.id}'`);
          }
          seen.add(item.id);
          read.push(item);
        }
        for (const item of read) owners.set(item.id, entry);
        items.push(...read);
      } catch (error) {
        failed(itemProviders, entry, "A pickable item provider", error);
      }
    }
    itemOwners = owners;
    if (overlays.size + snapProviders.size + itemProviders.size === 0) updateHooks();
    return JSON.stringify({ shapes, snaps, items, errors });
  };

  const deleteItems = (ids) => {
    const groups = new Map();
    for (const id of ids || []) {
      const owner = itemOwners.get(id);
      if (owner === undefined || owner.onDelete === null) continue;
      if (!groups.has(owner)) groups.set(owner, []);
      groups.get(owner).push(id);
    }
    if (groups.size === 0) return "";
    core.model.operation(`Delete ${info.name} Items`, () => {
      for (const [owner, owned] of groups) {
        if (isThenable(owner.onDelete(Object.freeze(owned)))) {
          throw new TypeError("onDelete must be synchronous: don't use async functions or await in it");
        }
      }
    });
    return "";
  };

  // --- Change listeners ------------------------------------------------------------------------------------------

  const listen = (event) => (listener) => {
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
  };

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

  const settingKey = (key) => {
    if (typeof key !== "string" || key === "") throw new TypeError("Setting keys must be non-empty strings");
    return key;
  };
  const settings = Object.freeze({
    get(key, defaultValue) {
      const text = native.getSetting(settingKey(key));
      return text === null ? defaultValue : JSON.parse(text);
    },
    set(key, value) {
      settingKey(key);
      native.setSetting(key, value === undefined ? "" : toJson(value, "Settings"));
    },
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
  // A chosen file's methods all keep one lifetime object alive; once the plugin holds none of them, the grant goes.
  const fileLifetimes = new FinalizationRegistry((handle) => native.releaseChosenFile(handle));
  const pluginFile = ({ handle, name }) => {
    const lifetime = {};
    const keep = (method) => (...args) => {
      void lifetime;
      return method(...args);
    };
    const file = Object.freeze({
      name,
      readText: keep(() => native.readChosenFile(handle, false)),
      readBytes: keep(() => native.readChosenFile(handle, true)),
      writeText: keep((text) => native.writeChosenFile(handle, label(text, "Text to write"))),
      writeBytes: keep((bytes) => native.writeChosenFile(handle, bytes)),
      toString: keep(() => `File(${name})`),
    });
    fileLifetimes.register(lifetime, handle);
    return file;
  };

  const fileDialogs = new Map();
  const extensionPattern = /^[A-Za-z0-9]+$/;
  const readExtensions = (list) =>
    [...(list || [])].map((extension) => {
      const bare = typeof extension === "string" && extension.startsWith(".") ? extension.slice(1) : extension;
      if (typeof bare !== "string" || !extensionPattern.test(bare)) {
        throw new TypeError('File extensions are letters and digits, such as "stl"');
      }
      return bare.toLowerCase();
    });
  const askForFile = (save, options) => {
    if (options !== undefined && (options === null || typeof options !== "object")) {
      throw new TypeError("File dialog options must be objects");
    }
    const { title = save ? "Save" : "Open", filters = [], name = "" } = options || {};
    label(title, "Titles");
    label(name, "File names");
    const checked = [...filters].map((filter) => {
      if (filter === null || typeof filter !== "object" || typeof filter.name !== "string") {
        throw new TypeError("File filters are objects with a name and extensions");
      }
      return { name: filter.name, extensions: readExtensions(filter.extensions) };
    });
    const id = native.requestFileDialog(save, title, JSON.stringify(checked), name);
    const answer = new Promise((resolve, reject) => fileDialogs.set(id, { resolve, reject }));
    for (const wait of [...userWaits]) wait();
    return answer;
  };
  const answerFileDialog = ({ id, file, closed }) => {
    const pending = fileDialogs.get(id);
    if (pending === undefined) return;
    fileDialogs.delete(id);
    if (closed) pending.reject(new ReferenceError("The model the dialog was opened from is no longer open"));
    else pending.resolve(file ? pluginFile(file) : null);
  };

  // Importers and exporters by "import/" or "export/" and their id.
  const fileFormats = new Map();
  const registerFormat = (exporter) => (definition) => {
    const what = exporter ? "registerExporter" : "registerImporter";
    if (definition === null || typeof definition !== "object") {
      throw new TypeError(`${what} expects a definition object`);
    }
    const { id, name, extensions } = definition;
    const run = exporter ? definition.export : definition.import;
    if (!isId(id)) throw new TypeError("Format ids are letters, digits, dots, dashes or underscores");
    if (!isFunction(run)) throw new TypeError(`${what} needs ${exporter ? "an export" : "an import"} function`);
    const checked = readExtensions(extensions);
    if (checked.length === 0) throw new TypeError(`${what} needs the extensions of its files, such as ["stl"]`);
    label(name, "Format names");
    native.registerFileFormat(exporter, id, name, JSON.stringify(checked));
    fileFormats.set(`${exporter ? "export" : "import"}/${id}`, { name, run: run.bind(definition) });
  };
  const synchronousFormats = "Importers and exporters must be synchronous: don't use async functions or await";
  const runFileFormat = (id, { handle, name, export: exporting }) => {
    const format = fileFormats.get(`${exporting ? "export" : "import"}/${id}`);
    if (format === undefined) throw new ReferenceError(`This plugin has no file format '${id}'`);
    const file = pluginFile({ handle, name });
    const call = () => {
      if (isThenable(format.run(file))) throw new TypeError(synchronousFormats);
    };
    // An import is one undo step, and a failing one leaves the model as it was.
    if (exporting) call();
    else core.model.operation(`Import ${format.name}`, call);
    return "";
  };

  // Requests in flight by id; each waits for its delivery, the surface action "fetch".
  const fetches = new Map();
  const requestFetch = (url, options) => {
    if (typeof url !== "string") throw new TypeError("fetch expects a URL string");
    if (options !== undefined && (options === null || typeof options !== "object")) {
      throw new TypeError("fetch options must be objects");
    }
    const { method = "GET", headers = {}, body = null } = options || {};
    label(method, "Request methods");
    if (headers === null || typeof headers !== "object") {
      throw new TypeError("Request headers are an object of names and values");
    }
    const id = native.fetch(method.toUpperCase(), url, JSON.stringify(headers), body);
    const answer = new Promise((resolve, reject) => fetches.set(id, { resolve, reject }));
    for (const wait of [...userWaits]) wait();
    return answer;
  };
  // The host keeps a body only while the response is delivered, so it is read in the code that awaits it.
  const fetchResponse = (id, status, pairs) => {
    const joined = new Map();
    for (const [name, value] of pairs) joined.set(name, joined.has(name) ? `${joined.get(name)}, ${value}` : value);
    const entries = Object.freeze([...joined].map((pair) => Object.freeze(pair)));
    const headers = Object.freeze({
      get: (name) => joined.get(String(name).toLowerCase()) ?? null,
      has: (name) => joined.has(String(name).toLowerCase()),
      entries: () => entries,
    });
    let read = false;
    const body = () => {
      if (read) throw new TypeError("A response's body reads only once");
      read = true;
      const bytes = native.takeResponseBody(id);
      if (bytes === null) {
        throw new TypeError("Read a response's body in the code that awaits it; it isn't kept for later");
      }
      return bytes;
    };
    return Object.freeze({
      status,
      ok: status >= 200 && status <= 299,
      headers,
      bytes: async () => body(),
      text: async () => native.decodeUtf8(body()),
      json: async () => JSON.parse(native.decodeUtf8(body())),
    });
  };
  const answerFetch = ({ id, closed, error, status, headers }) => {
    const pending = fetches.get(id);
    if (pending === undefined) return;
    fetches.delete(id);
    if (closed) pending.reject(new ReferenceError("The model the request was sent from is no longer open"));
    else if (error !== undefined) pending.reject(new TypeError(`The request failed: ${error}`));
    else pending.resolve(fetchResponse(id, status, headers));
  };

  const files = Object.freeze({
    data,
    open: (options) => askForFile(false, options),
    save: (options) => askForFile(true, options),
  });

  // Host image ids of the handles this prelude made; views accept only those.
  const imageIds = new WeakMap();
  const imageHandle = ([id, width, height]) => {
    const handle = Object.freeze({
      width,
      height,
      pixels: () => native.imagePixels(id),
      toPng: () => native.encodeImagePng(id),
      dispose: () => native.disposeImage(id),
      toString: () => `Image(${width} x ${height})`,
    });
    imageIds.set(handle, id);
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

  const makeContext = () => {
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
    };
    for (const name of eventNames) {
      context[`on${name[0].toUpperCase()}${name.slice(1)}`] = listen(name);
    }
    return Object.freeze(context);
  };

  // --- Surfaces: panels, dialogs and Properties sections ----------------------------------------------------------

  const kTones = ["normal", "muted", "success", "warning", "error"];
  const kFieldTypes = ["text", "textBox", "number", "integer", "length", "angle", "slider", "checkbox", "toggle",
    "radio", "dropdown", "color", "material"];
  const kOutline = Object.freeze({ r: 0.85, g: 0.87, b: 0.9, a: 1 });
  const kWhite = Object.freeze({ r: 1, g: 1, b: 1, a: 1 });
  const synchronousDraw = "Drawing must be synchronous: don't use async functions or await in draw";
  const validateReason =
    "A form's validate only checks the values; change the model, the selection or the tool with the values the form returns";
  const whenReason = "A Properties section's when only picks the containers it shows; edit them in its draw";

  // "%", "/" and "#" would let texts forge each other's keys, so they are written as "%" and their code.
  const escapeKey = (text) => text.replace(/[%/#]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
  const finiteOr = (value, fallback, what) => (value === undefined ? fallback : core.finite(value, what));
  const runDrawing = (content, ...args) => {
    const result = content(...args);
    if (isThenable(result)) throw new TypeError(synchronousDraw);
    return result;
  };
  const readColor = (value) => {
    if (value === null || typeof value !== "object") throw new TypeError("Colors must be objects with r, g, b and a");
    const part = (component) => core.finite(component, "Color components");
    return Object.freeze({ r: part(value.r), g: part(value.g), b: part(value.b),
      a: value.a === undefined ? 1 : part(value.a) });
  };
  const readWidgetOptions = (options) => {
    if (options === undefined) return {};
    if (options === null || typeof options !== "object") throw new TypeError("Widget options must be objects");
    const { id, tip, error } = options;
    if (id !== undefined && (typeof id !== "string" || id === "")) {
      throw new TypeError("Widget ids must be non-empty strings");
    }
    if (tip !== undefined && typeof tip !== "string") throw new TypeError("Widget tips must be strings");
    if (error !== undefined && error !== null && typeof error !== "string") {
      throw new TypeError("Widget errors must be strings");
    }
    return options;
  };
  const choiceList = (choices) => {
    if (!Array.isArray(choices) || !choices.every((choice) => typeof choice === "string")) {
      throw new TypeError("Choices must be an array of strings");
    }
    return [...choices];
  };
  const isChoice = (change, count) => Number.isInteger(change) && change >= 0 && change < count;
  const isEntity = (value) => value instanceof core.Entity;
  // Values a form was given count as the same when they would show the same.
  const sameValue = (a, b) => {
    if (Object.is(a, b)) return true;
    if (isEntity(a) || isEntity(b)) return false;
    if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
    return JSON.stringify(a) === JSON.stringify(b);
  };
  const sameValues = (a, b) => {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    return [...keys].every((key) => sameValue(a[key], b[key]));
  };
  const snapshot = (values) =>
    Object.fromEntries(Object.entries(values).map(([key, value]) => [
      key, value !== null && typeof value === "object" && !isEntity(value) ? JSON.parse(JSON.stringify(value)) : value,
    ]));

  // One draw: the user's changes by key, the keys given out so far, and the drafts of its forms.
  const makePass = (surfaceId, changes, drafts) =>
    ({ surfaceId, changes, drafts, used: new Map(), forms: new Map() });

  // The widget builder for one scope: nodes go into `nodes`, keys start with `scope`, and `off` disables them all.
  const makeUi = (pass, nodes, scope, off) => {
    const add = (kind, labelText, own, options) => {
      const opts = readWidgetOptions(options);
      const segment = opts.id !== undefined ? escapeKey(opts.id) : labelText !== "" ? escapeKey(labelText) : kind;
      const base = `${scope}/${segment}`;
      const count = (pass.used.get(base) ?? 0) + 1;
      pass.used.set(base, count);
      const node = { kind, key: count === 1 ? base : `${base}#${count}`, label: labelText, ...own };
      if (opts.tip) node.tip = opts.tip;
      if (opts.error) node.error = opts.error;
      const disabled = off || Boolean(opts.disabled);
      if (disabled) node.disabled = true;
      nodes.push(node);
      const has = !disabled && Object.hasOwn(pass.changes, node.key);
      return { node, disabled, has, change: has ? pass.changes[node.key] : undefined };
    };
    const container = (kind, labelText, content, options, what, own = {}) => {
      if (!isFunction(content)) throw new TypeError(`${what} needs a function that draws its content`);
      const { node, disabled } = add(kind, labelText, own, options);
      node.children = [];
      const inner = makeUi(pass, node.children, node.key, disabled);
      runDrawing(content, inner.ui);
      return inner;
    };
    const numeric = (kind, labelText, value, options, decimals, round) => {
      const shown = round ? Math.round(core.finite(value, "Field values")) : core.finite(value, "Field values");
      const own = {
        number: shown,
        min: options?.min === undefined ? undefined : core.finite(options.min, "Minimums"),
        max: options?.max === undefined ? undefined : core.finite(options.max, "Maximums"),
      };
      if (decimals !== undefined) own.decimals = Math.round(finiteOr(options?.decimals, decimals, "Decimals"));
      const widget = add(kind, label(labelText, "Labels"), own, options);
      if (!widget.has || typeof widget.change !== "number") return shown;
      widget.node.number = round ? Math.round(widget.change) : widget.change;
      return widget.node.number;
    };
    const flagField = (kind, labelText, value, options) => {
      if (typeof value !== "boolean") throw new TypeError("Checkbox and toggle values must be booleans");
      const widget = add(kind, label(labelText, "Labels"), { flag: value }, options);
      if (!widget.has || typeof widget.change !== "boolean") return value;
      widget.node.flag = widget.change;
      return widget.change;
    };
    const choiceField = (kind, labelText, value, choices, options) => {
      const list = choiceList(choices);
      const widget = add(kind, label(labelText, "Labels"), { index: list.indexOf(value), choices: list }, options);
      if (!widget.has || !isChoice(widget.change, list.length)) return value;
      widget.node.index = widget.change;
      return list[widget.change];
    };
    const textField = (kind, labelText, value, options, own) => {
      const text = typeof value === "string" ? value : core.format(value);
      const widget = add(kind, label(labelText, "Labels"), { text, ...own }, options);
      if (!widget.has || typeof widget.change !== "string") return text;
      widget.node.text = widget.change;
      return widget.change;
    };
    const point = (value) => {
      if (!Array.isArray(value) || value.length !== 2 || !value.every(Number.isFinite)) {
        throw new TypeError("Canvas points must be [x, y] arrays");
      }
      return [value[0], value[1]];
    };
    const points = (value, least, message) => {
      if (value === null || typeof value !== "object" || !isFunction(value[Symbol.iterator])) {
        throw new TypeError(message);
      }
      const list = [...value].map(point);
      if (list.length < least) throw new TypeError(message);
      return list;
    };
    const readStyle = (style, text) => {
      if (style !== undefined && (style === null || typeof style !== "object")) {
        throw new TypeError("Canvas styles must be objects");
      }
      const { id = "", stroke, fill, width } = style || {};
      if (typeof id !== "string") throw new TypeError("Canvas shape ids must be strings");
      const filled = fill === undefined || fill === null ? null : readColor(fill);
      let outline = null;
      if (stroke === undefined) outline = filled === null && !text ? kOutline : null;
      else if (stroke !== null) outline = readColor(stroke);
      return { id, stroke: outline, fill: filled, width: Math.max(0, finiteOr(width, 1, "Line widths")) };
    };
    const makeCanvas = (shapes) => Object.freeze({
      line(list, style) {
        const at = points(list, 2, "A canvas line needs two or more [x, y] points");
        const { id, ...rest } = readStyle(style, false);
        shapes.push({ shape: "polyline", id, points: at, ...rest });
      },
      polygon(list, style) {
        const at = points(list, 3, "A canvas polygon needs three or more [x, y] points");
        const { id, ...rest } = readStyle(style, false);
        shapes.push({ shape: "polygon", id, points: at, ...rest });
      },
      rect(x, y, width, height, style) {
        const [left, top, w, h] = [x, y, width, height].map((value) => core.finite(value, "Canvas sizes"));
        const { id, ...rest } = readStyle(style, false);
        shapes.push({ shape: "polygon", id, points: [[left, top], [left + w, top], [left + w, top + h], [left, top + h]],
          ...rest });
      },
      circle(center, radius, style) {
        const at = point(center);
        const { id, ...rest } = readStyle(style, false);
        shapes.push({ shape: "circle", id, points: [at], ...rest, radius: Math.max(0, core.finite(radius, "Radii")) });
      },
      text(content, at, style) {
        const anchor = point(at);
        const { id, ...rest } = readStyle(style, true);
        shapes.push({ shape: "text", id, points: [anchor], ...rest, text: core.format(content) });
      },
    });
    const canvasEvents = new Set(["click", "doubleClick", "drag", "release"]);
    const canvasEvent = (change) => {
      if (change === null || typeof change !== "object" || !canvasEvents.has(change.type)) return null;
      const number = (value) => (Number.isFinite(value) ? value : 0);
      return Object.freeze({ type: change.type, x: number(change.x), y: number(change.y), dx: number(change.dx),
        dy: number(change.dy), item: typeof change.item === "string" && change.item !== "" ? change.item : null,
        button: number(change.button) });
    };
    const readRows = (rows) => {
      if (!Array.isArray(rows)) throw new TypeError("A table's rows must be an array");
      return rows.map((row) => {
        if (row === null || typeof row !== "object" || typeof row.id !== "string" || !Array.isArray(row.cells)) {
          throw new TypeError("Table rows must be objects with a string id and an array of cells");
        }
        return { id: row.id, cells: row.cells.map((cell) => core.format(cell)) };
      });
    };
    const readSelection = (selection) => {
      if (selection === null || selection === undefined) return [];
      if (typeof selection === "string") return [selection];
      if (!Array.isArray(selection)) {
        throw new TypeError("A table's selection must be a row id, null, or an array of row ids");
      }
      return selection.map((id) => label(id, "Selected row ids"));
    };
    const readTreeItems = (items) => {
      if (!Array.isArray(items)) throw new TypeError("Tree items must be an array");
      return items.map((item) => {
        if (item === null || typeof item !== "object" || typeof item.id !== "string") {
          throw new TypeError("Tree items must be objects with a string id");
        }
        return { id: item.id, label: label(item.label ?? item.id, "Tree item labels"), open: Boolean(item.open),
          children: readTreeItems(item.children ?? []) };
      });
    };
    const formField = (type, labelText, value, field, options) => {
      switch (type) {
        case "text":
          return ui.textField(labelText, value ?? "", options);
        case "textBox":
          return ui.textBox(labelText, value ?? "", options);
        case "slider":
          return ui.slider(labelText, value ?? field.min ?? 0, options);
        case "checkbox":
        case "toggle":
          return ui[type](labelText, value ?? false, options);
        case "radio":
        case "dropdown":
          return ui[type](labelText, value ?? choiceList(field.choices)[0], field.choices, options);
        case "color":
          return ui.color(labelText, value ?? kWhite, options);
        case "material":
          return ui.material(labelText, value ?? null, options);
        default:
          return ui[type](labelText, value ?? 0, options);
      }
    };

    const ui = Object.freeze({
      text(content, options) {
        const tone = options?.tone ?? "normal";
        if (!kTones.includes(tone)) throw new RangeError(`Text tones are ${kTones.join(", ")}`);
        add("text", "", { text: core.format(content), tone }, options);
      },
      heading(text, options) {
        add("heading", "", { text: label(text, "Labels") }, options);
      },
      separator(title = "", options) {
        add("separator", label(title, "Separator titles"), {}, options);
      },
      spacing(options) {
        add("spacing", "", {}, options);
      },
      readOnly(labelText, value, options) {
        add("readOnly", label(labelText, "Labels"), { text: core.format(value) }, options);
      },
      textField: (labelText, value, options) =>
        textField("textField", labelText, value, options, { hint: label(options?.hint ?? "", "Hints") }),
      textBox: (labelText, value, options) =>
        textField("textBox", labelText, value, options,
          { index: Math.max(1, Math.round(finiteOr(options?.lines, 4, "Lines"))) }),
      number: (labelText, value, options) => numeric("number", labelText, value, options, 3, false),
      integer: (labelText, value, options) => numeric("integer", labelText, value, options, undefined, true),
      length: (labelText, value, options) => numeric("length", labelText, value, options, undefined, false),
      angle: (labelText, value, options) => numeric("angle", labelText, value, options, 1, false),
      slider(labelText, value, options) {
        const min = finiteOr(options?.min, 0, "Minimums");
        const max = finiteOr(options?.max, 1, "Maximums");
        if (!(min < max)) throw new RangeError("A slider's min must be less than its max");
        const integer = Boolean(options?.integer);
        const shown = integer ? Math.round(core.finite(value, "Field values")) : core.finite(value, "Field values");
        const widget = add(integer ? "integerSlider" : "slider", label(labelText, "Labels"), {
          number: shown, min, max, decimals: Math.round(finiteOr(options?.decimals, 2, "Decimals")),
          hint: label(options?.suffix ?? "", "Suffixes"),
        }, options);
        if (!widget.has || typeof widget.change !== "number") return shown;
        widget.node.number = integer ? Math.round(widget.change) : widget.change;
        return widget.node.number;
      },
      checkbox: (labelText, value, options) => flagField("checkbox", labelText, value, options),
      toggle: (labelText, value, options) => flagField("toggle", labelText, value, options),
      radio: (labelText, value, choices, options) => choiceField("radio", labelText, value, choices, options),
      dropdown: (labelText, value, choices, options) => choiceField("dropdown", labelText, value, choices, options),
      color(labelText, value, options) {
        const shown = readColor(value);
        const widget = add("color", label(labelText, "Labels"), { color: shown, alpha: Boolean(options?.alpha) },
          options);
        if (!widget.has || widget.change === null || typeof widget.change !== "object") return shown;
        widget.node.color = readColor(widget.change);
        return widget.node.color;
      },
      material(labelText, value, options) {
        if (value !== null && !(value instanceof core.Material)) {
          throw new TypeError("A material field's value must be a Material or null");
        }
        const materials = core.model.materials;
        const position = value === null ? -1 : materials.findIndex((material) => core.id(material) === core.id(value));
        const widget = add("swatches", label(labelText, "Labels"), {
          choices: ["Default Material", ...materials.map((material) => material.name)],
          swatches: [kWhite, ...materials.map((material) => readColor(material.color))],
          index: position + 1,
        }, options);
        if (!widget.has || !isChoice(widget.change, materials.length + 1)) return value;
        widget.node.index = widget.change;
        return widget.change === 0 ? null : materials[widget.change - 1];
      },
      button(labelText, options) {
        const widget = add("button", label(labelText, "Labels"), { flag: Boolean(options?.primary) }, options);
        return widget.has && widget.change === true;
      },
      image(handle, options) {
        const id = handle !== null && typeof handle === "object" ? imageIds.get(handle) : undefined;
        if (id === undefined) {
          throw new TypeError("ui.image shows an image from context.loadImage or context.createImage");
        }
        add("image", "", { text: id, width: Math.max(0, finiteOr(options?.width, 0, "Image widths")),
          height: Math.max(0, finiteOr(options?.height, 0, "Image heights")) }, options);
      },
      progress(fraction, text = "", options) {
        const number = Math.min(1, Math.max(0, core.finite(fraction, "Progress")));
        add("progress", "", { number, text: label(text, "Progress texts") }, options);
      },
      tree(labelText, items, selected, options) {
        if (selected !== null && selected !== undefined && typeof selected !== "string") {
          throw new TypeError("A tree's selected item must be an id string or null");
        }
        const widget = add("tree", label(labelText, "Labels"), { items: readTreeItems(items), text: selected ?? "" },
          options);
        if (!widget.has || typeof widget.change !== "string") return selected ?? null;
        widget.node.text = widget.change;
        return widget.change;
      },
      table(labelText, columns, rows, selection, options) {
        if (!Array.isArray(columns) || columns.length === 0) throw new TypeError("A table needs an array of columns");
        const onActivate = options?.onActivate;
        if (onActivate !== undefined && !isFunction(onActivate)) {
          throw new TypeError("A table's onActivate must be a function");
        }
        const shownRows = readRows(rows);
        const widget = add("table", label(labelText, "Labels"), {
          columns: columns.map((column) => (typeof column === "string"
            ? { title: column, numeric: false }
            : { title: label(column?.title, "Column titles"), numeric: Boolean(column.numeric) })),
          rows: shownRows,
          selection: readSelection(selection),
          flag: Boolean(options?.multiple),
          index: Math.max(1, Math.round(finiteOr(options?.visibleRows, 10, "Visible rows"))),
          activates: onActivate !== undefined,
        }, options);
        const { change } = widget;
        let picked = null;
        let activated = null;
        if (Array.isArray(change)) picked = change;
        else if (change !== null && typeof change === "object") {
          picked = Array.isArray(change.selection) ? change.selection : null;
          activated = typeof change.activated === "string" ? change.activated : null;
        }
        if (picked !== null && picked.every((id) => typeof id === "string")) widget.node.selection = [...picked];
        if (activated !== null && onActivate !== undefined && shownRows.some((row) => row.id === activated)) {
          if (isThenable(onActivate(activated))) {
            throw new TypeError("onActivate must be synchronous: don't use async functions or await in it");
          }
        }
        return [...widget.node.selection];
      },
      canvas(labelText, height, draw, onEvent, options) {
        const number = Math.max(1, core.finite(height, "Canvas heights"));
        if (!isFunction(draw)) throw new TypeError("A canvas needs a function that draws its content");
        const [handler, opts] = isFunction(onEvent) ? [onEvent, options] : [undefined, onEvent];
        const shapes = [];
        const widget = add("canvas", label(labelText, "Labels"), { number, shapes }, opts);
        const event = widget.has ? canvasEvent(widget.change) : null;
        // The event is handled before the shapes are drawn, so they show its effect in this draw.
        if (event !== null && handler !== undefined) runDrawing(handler, event);
        runDrawing(draw, makeCanvas(shapes), event);
        return event;
      },
      section(title, draw, options) {
        container("section", label(title, "Section titles"), draw, options, "A section",
          { flag: options?.open ?? true });
      },
      row(draw, options) {
        container("row", "row", draw, options, "A row");
      },
      columns(...draws) {
        const list = draws.length === 1 && Array.isArray(draws[0]) ? draws[0] : draws;
        if (list.length === 0 || !list.every(isFunction)) {
          throw new TypeError("columns needs an array of functions, one per column");
        }
        const { node } = add("columns", "columns", {}, undefined);
        node.children = [];
        const inner = makeUi(pass, node.children, node.key, off);
        list.forEach((draw, index) => inner.container("column", String(index), draw, undefined, "A column"));
      },
      tabs(tabs) {
        const refuse = () => new TypeError("tabs needs an object from tab title to a function that draws the tab");
        if (tabs === null || typeof tabs !== "object") throw refuse();
        const { node } = add("tabs", "tabs", {}, undefined);
        node.children = [];
        const inner = makeUi(pass, node.children, node.key, off);
        for (const [title, draw] of Object.entries(tabs)) inner.container("tab", title, draw, undefined, "A tab");
      },
      disabled(flag, draw) {
        if (!isFunction(draw)) throw new TypeError("disabled needs a function that draws its content");
        runDrawing(draw, makeUi(pass, nodes, scope, off || Boolean(flag)).ui);
      },
      list(labelText, items, drawItem, options) {
        if (!Array.isArray(items)) throw new TypeError("list needs an array of items");
        if (!isFunction(drawItem)) throw new TypeError("list needs a function that draws an item");
        const { add: make, key: keyOf, remove = false, removeLabel = "Remove", addLabel = "Add" } = options ?? {};
        if (make !== undefined && !isFunction(make)) {
          throw new TypeError("A list's add must be a function that returns a new item");
        }
        if (keyOf !== undefined && !isFunction(keyOf)) {
          throw new TypeError("A list's key must be a function of an item and its index");
        }
        const { id, tip, error, disabled, open } = options ?? {};
        const section = add("section", label(labelText, "Section titles"), { flag: open ?? true },
          { id, tip, error, disabled });
        section.node.children = [];
        const inside = makeUi(pass, section.node.children, section.node.key, section.disabled);
        const result = [];
        const seen = new Set();
        items.forEach((item, index) => {
          const key = keyOf === undefined ? String(index) : String(keyOf(item, index));
          if (seen.has(key)) throw new TypeError(`A list's items need different keys; '${key}' repeats`);
          seen.add(key);
          const scoped = makeUi(pass, inside.nodes, `${inside.scope}/${escapeKey(key)}`, inside.off).ui;
          scoped.separator(String(index + 1), { id: "item" });
          const drawn = runDrawing(drawItem, scoped, item, index);
          const removed = remove ? scoped.button(removeLabel, { id: "remove" }) : false;
          if (!removed) result.push(drawn === undefined ? item : drawn);
        });
        if (make !== undefined && inside.ui.button(addLabel, { id: "add" })) {
          const added = make();
          if (isThenable(added)) {
            throw new TypeError("A list's add must be synchronous: don't use async functions or await in it");
          }
          result.push(added);
        }
        return result;
      },
      form(values, schema, options) {
        if (values === null || typeof values !== "object" || schema === null || typeof schema !== "object") {
          throw new TypeError("form needs a values object and a schema object");
        }
        if (options !== undefined && (options === null || typeof options !== "object")) {
          throw new TypeError("Form options must be objects");
        }
        const validate = options?.validate;
        if (validate !== undefined && !isFunction(validate)) throw new TypeError("A form's validate must be a function");
        const number = (pass.forms.get(scope) ?? 0) + 1;
        pass.forms.set(scope, number);
        const key = `${scope}/form#${number}`;
        let draft = pass.drafts.get(key);
        if (draft !== undefined && !sameValues(draft.base, values)) {
          pass.drafts.delete(key);
          draft = undefined;
        }
        const shown = draft === undefined ? values : draft.values;
        const result = { ...values };
        const fieldNodes = new Map();
        for (const [name, field] of Object.entries(schema)) {
          if (field === null || typeof field !== "object" || !kFieldTypes.includes(field.type)) {
            throw new TypeError(`The form field '${name}' needs a type: ${kFieldTypes.join(", ")}`);
          }
          const { type, label: fieldLabel = name, ...rest } = field;
          delete rest.choices;
          result[name] = formField(type, fieldLabel, shown[name], field, { ...rest, id: name });
          fieldNodes.set(name, nodes.at(-1));
        }
        if (validate === undefined) return result;
        let errors = draft === undefined ? {} : draft.errors;
        if (!sameValues(result, shown)) {
          const answer = restricted(validateReason, validateReason, () => validate(snapshot(result)));
          if (isThenable(answer)) {
            throw new TypeError("A form's validate must be synchronous: don't use async functions or await in it");
          }
          if (answer !== null && answer !== undefined && typeof answer !== "object") {
            throw new TypeError("A form's validate returns an object of messages by field, or nothing");
          }
          errors = Object.fromEntries(
            Object.entries(answer ?? {}).filter(([, message]) => typeof message === "string" && message !== ""));
        }
        if (Object.keys(errors).length === 0) {
          pass.drafts.delete(key);
          return result;
        }
        pass.drafts.set(key, { base: snapshot(values), values: result, errors });
        for (const [name, message] of Object.entries(errors)) {
          const node = fieldNodes.get(name);
          if (node !== undefined) node.error = message;
          else ui.text(message, { tone: "error" });
        }
        return values;
      },
      close() {
        native.setSurfaceOpen(pass.surfaceId, false);
      },
    });
    return { ui, container, nodes, scope, off };
  };

  // Surfaces by id: kind, definition, the drafts of their forms, and for a Properties section the containers shown.
  const surfaces = new Map();

  const defineSurface = (what, kind, definition) => {
    if (definition === null || typeof definition !== "object") {
      throw new TypeError(`${what} expects a definition object`);
    }
    const { id, title, draw, onClose, when, modal = false, width = 0, height = 0 } = definition;
    if (!isId(id)) throw new TypeError("Panel and dialog ids must be letters, digits, dots, dashes or underscores");
    if (typeof title !== "string" || title === "") {
      throw new TypeError("Panel and dialog titles must be non-empty strings");
    }
    if (!isFunction(draw)) throw new TypeError(`${what} needs a draw function`);
    if (onClose !== undefined && !isFunction(onClose)) throw new TypeError("onClose must be a function");
    if (when !== undefined && (kind !== "properties" || !isFunction(when))) {
      throw new TypeError("Only Properties sections take a when function");
    }
    native.addSurface(id, title, kind, Boolean(modal), core.finite(width, "Widths"), core.finite(height, "Heights"));
    surfaces.set(id, { kind, definition, drafts: new Map(), containerDrafts: new WeakMap(), previous: null,
      shown: null });
    return id;
  };

  const surfaceHandle = (id, extra) => Object.freeze({
    id,
    get isOpen() {
      return native.isSurfaceOpen(id);
    },
    ...extra,
  });
  const addPanel = (definition) => {
    const id = defineSurface("addPanel", "panel", definition);
    return surfaceHandle(id, { show: () => native.setSurfaceOpen(id, true), hide: () => native.setSurfaceOpen(id, false) });
  };
  const showDialog = (definition) => {
    const id = defineSurface("showDialog", "dialog", definition);
    native.setSurfaceOpen(id, true);
    return surfaceHandle(id, { close: () => native.setSurfaceOpen(id, false) });
  };
  const dialogOptions = (options) => {
    if (options !== undefined && (options === null || typeof options !== "object")) {
      throw new TypeError("Dialog options must be objects");
    }
    return options ?? {};
  };
  const alert = (message, options) => {
    const { title = info.name } = dialogOptions(options);
    const text = core.format(message);
    showDialog({ id: "quarvel.alert", title: label(title, "Titles"), modal: true, draw: (ui) => {
      ui.text(text);
      ui.spacing();
      if (ui.button("OK", { primary: true })) ui.close();
    } });
  };
  const confirm = (message, options) => {
    const { title = info.name, confirmLabel = "OK", cancelLabel = "Cancel", onConfirm, onCancel } =
      dialogOptions(options);
    if ((onConfirm !== undefined && !isFunction(onConfirm)) || (onCancel !== undefined && !isFunction(onCancel))) {
      throw new TypeError("onConfirm and onCancel must be functions");
    }
    label(confirmLabel, "Button labels");
    label(cancelLabel, "Button labels");
    const text = core.format(message);
    let answered = false;
    const answer = (callback) => {
      answered = true;
      if (callback !== undefined) callback();
    };
    showDialog({
      id: "quarvel.confirm",
      title: label(title, "Titles"),
      modal: true,
      draw: (ui) => {
        ui.text(text);
        ui.spacing();
        ui.row((row) => {
          if (row.button(confirmLabel, { primary: true })) {
            row.close();
            answer(onConfirm);
          }
          if (row.button(cancelLabel, { id: "cancel" })) {
            row.close();
            answer(onCancel);
          }
        });
      },
      // The window's close button is a cancel.
      onClose: () => {
        if (!answered) answer(onCancel);
      },
    });
  };
  const addPropertiesSection = (definition) => {
    defineSurface("addPropertiesSection", "properties", definition);
  };

  const drawTree = (entry, id, changes, scope, drafts, container) => {
    const nodes = [];
    const { ui } = makeUi(makePass(id, changes, drafts), nodes, scope, false);
    const { definition } = entry;
    runDrawing((...args) => definition.draw(...args), ui, ...(container === undefined ? [] : [container]));
    return JSON.stringify(nodes);
  };

  // A Properties section shows for one selected group or component instance that holds this plugin's data.
  const drawSection = (entry, id, changes) => {
    const { definition } = entry;
    const qualifies = (container) =>
      (container instanceof core.quarvel.Group || container instanceof core.quarvel.ComponentInstance) &&
      container.isValid && native.getEntityData(core.id(container)) !== null &&
      (definition.when === undefined ||
        restricted(whenReason, whenReason, () => definition.when(container)) === true);
    const drawFor = (container) => {
      let drafts = entry.containerDrafts.get(container);
      if (drafts === undefined) {
        drafts = new Map();
        entry.containerDrafts.set(container, drafts);
      }
      return drawTree(entry, id, changes, `/@${core.id(container)}`, drafts, container);
    };
    const { selection } = core.model;
    const selected = selection.length === 1 ? selection.at(0) : null;
    // A change made just before the selection moved still reaches the container that showed it.
    const numbers = new Set(Object.keys(changes).map((key) => /^\/@(\d+)\//.exec(key)?.[1]).filter(Boolean));
    for (const number of numbers) {
      const earlier = [entry.shown, entry.previous].find(
        (container) => container !== null && String(core.id(container)) === number);
      if (earlier !== undefined && earlier !== selected && qualifies(earlier)) drawFor(earlier);
    }
    entry.previous = entry.shown;
    entry.shown = selected;
    return selected !== null && qualifies(selected) ? drawFor(selected) : "null";
  };

  const drawSurface = async (action, id, inputs) => {
    const entry = surfaces.get(id);
    if (entry === undefined) throw new ReferenceError(`This plugin has no panel or dialog '${id}'`);
    if (action === "close") {
      if (entry.definition.onClose !== undefined) await entry.definition.onClose();
      return "";
    }
    const changes = inputs !== null && typeof inputs === "object" ? inputs : {};
    if (entry.kind === "properties") return drawSection(entry, id, changes);
    return drawTree(entry, id, changes, "", entry.drafts);
  };

  // --- Entries ---------------------------------------------------------------------------------------------------

  const start = (namespace, identity) => {
    if (namespace === null || typeof namespace !== "object" || !isFunction(namespace.activate)) {
      throw "The plugin's entry module must export a function named activate";
    }
    info = Object.freeze({ id: identity.id, name: identity.name, version: identity.version });
    moduleDeactivate = isFunction(namespace.deactivate) ? namespace.deactivate : null;
    return namespace.activate(makeContext());
  };

  const dispatch = (id) => {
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
  };

  const notify = async (events) => {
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
    for (const [id, command] of commands) {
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
  };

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
