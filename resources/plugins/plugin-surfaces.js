// The plugin API's panels, dialogs and Properties sections: the widget builder and the drawing of each surface.
// Made the first time a plugin adds a surface or the host draws one, since most plugins have none; its value is the
// function the plugin prelude calls with `native`, the public prelude's internals and what it shares of its own.
(function (native, core, shared) {
  "use strict";

  const { surfaces, imageIds, info, isFunction, isId, isThenable, label, restricted } = shared;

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
    const { title = info().name } = dialogOptions(options);
    const text = core.format(message);
    showDialog({ id: "quarvel.alert", title: label(title, "Titles"), modal: true, draw: (ui) => {
      ui.text(text);
      ui.spacing();
      if (ui.button("OK", { primary: true })) ui.close();
    } });
  };
  const confirm = (message, options) => {
    const { title = info().name, confirmLabel = "OK", cancelLabel = "Cancel", onConfirm, onCancel } =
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

  return { addPanel, showDialog, alert, confirm, addPropertiesSection, drawSurface };
})
