// The plugin API's tools: their registration, the events the host hands them and the preview each draws. Made the
// first time a plugin registers a tool or the host runs one, since most plugins have none; its value is the function
// the plugin prelude calls with `native`, the public prelude's internals and what it shares of its own.
(function (native, core, shared) {
  "use strict";

  const { commands, tools, surfaces, isFunction, isId, isThenable, makeView, restricted } = shared;
  const toolStates = new WeakMap();

  const activeTransformation = () => {
    const path = core.model.activePath;
    return path.length === 0 ? null : core.model.activeTransformation;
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

  return Object.freeze({ registerTool, runTool });
})
