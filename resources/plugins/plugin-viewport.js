// The plugin API's previews and viewport hooks: the view a tool or an overlay draws into, snap providers and pickable
// items. Made the first time a plugin draws a preview or hooks into the viewport, since most plugins do neither; its
// value is the function the plugin prelude calls with `native`, the public prelude's internals and what it shares of
// its own.
(function (native, core, shared) {
  "use strict";

  const { imageIds, info, isFunction, isThenable, messageOf, viewport } = shared;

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
    core.model.operation(`Delete ${info().name} Items`, () => {
      for (const [owner, owned] of groups) {
        if (isThenable(owner.onDelete(Object.freeze(owned)))) {
          throw new TypeError("onDelete must be synchronous: don't use async functions or await in it");
        }
      }
    });
    return "";
  };

  return Object.freeze({ makeView, addOverlay, addSnapProvider, addPickableItems, runViewportHooks, deleteItems });
})
