// Builds the public `quarvel` namespace on top of the private table of natives, and first gives the engine the
// standard members that scripts are promised but this engine version lacks. Evaluated once per JavaScript context
// as strict global code; its value is the function the engine calls with `native`.
(function (native) {
  "use strict";

  const hidden = (target, name, value) =>
    Object.defineProperty(target, name, { value, writable: true, configurable: true, enumerable: false });

  // --- Standard library members missing from the engine ---------------------------------------------------------

  const toIntegerOrInfinity = (value) => {
    const number = Number(value);
    if (Number.isNaN(number) || number === 0) return 0;
    if (!Number.isFinite(number)) return number;
    return Math.trunc(number);
  };
  const relativeIndex = (value, length, fallback) => {
    if (value === undefined) return fallback;
    const integer = toIntegerOrInfinity(value);
    if (integer < 0) return Math.max(length + integer, 0);
    return Math.min(integer, length);
  };
  const lengthOf = (object) => {
    const length = toIntegerOrInfinity(object.length);
    return length <= 0 ? 0 : Math.min(length, Number.MAX_SAFE_INTEGER);
  };
  const callable = (value) => {
    if (typeof value !== "function") throw new TypeError(`${String(value)} is not a function`);
    return value;
  };
  const arrayLike = (value) => {
    if (value === null || value === undefined) throw new TypeError("Array.prototype method called on null or undefined");
    return Object(value);
  };
  const typedArrays = Object.getPrototypeOf(Int8Array);
  const checkTypedArray = (value) => {
    // The length getter refuses anything that is not a typed array.
    Reflect.apply(Object.getOwnPropertyDescriptor(typedArrays.prototype, "length").get, value, []);
    return value;
  };

  const findLastIndex = (object, predicate, thisArg) => {
    for (let index = lengthOf(object) - 1; index >= 0; index--) {
      if (predicate.call(thisArg, object[index], index, object)) return index;
    }
    return -1;
  };
  const findLast = {
    findLast(predicate, thisArg) {
      const object = arrayLike(this);
      const index = findLastIndex(object, callable(predicate), thisArg);
      return index < 0 ? undefined : object[index];
    },
    findLastIndex(predicate, thisArg) {
      return findLastIndex(arrayLike(this), callable(predicate), thisArg);
    },
  };
  const typedFindLast = {
    findLast(predicate, thisArg) {
      const object = checkTypedArray(this);
      const index = findLastIndex(object, callable(predicate), thisArg);
      return index < 0 ? undefined : object[index];
    },
    findLastIndex(predicate, thisArg) {
      return findLastIndex(checkTypedArray(this), callable(predicate), thisArg);
    },
  };

  const copyArray = {
    toReversed() {
      const object = arrayLike(this);
      const length = lengthOf(object);
      const result = new Array(length);
      for (let index = 0; index < length; index++) result[index] = object[length - 1 - index];
      return result;
    },
    toSorted(compare) {
      if (compare !== undefined) callable(compare);
      const object = arrayLike(this);
      const length = lengthOf(object);
      const result = new Array(length);
      for (let index = 0; index < length; index++) result[index] = object[index];
      return result.sort(compare);
    },
    toSpliced(start, skipCount, ...items) {
      const object = arrayLike(this);
      const length = lengthOf(object);
      const begin = relativeIndex(start, length, 0);
      let skip = 0;
      if (arguments.length === 0) skip = 0;
      else if (arguments.length === 1) skip = length - begin;
      else skip = Math.min(Math.max(toIntegerOrInfinity(skipCount), 0), length - begin);
      const newLength = length + items.length - skip;
      if (newLength > Number.MAX_SAFE_INTEGER) throw new TypeError("Array length exceeds the maximum");
      const result = new Array(newLength);
      let target = 0;
      for (let index = 0; index < begin; index++) result[target++] = object[index];
      for (const item of items) result[target++] = item;
      for (let index = begin + skip; index < length; index++) result[target++] = object[index];
      return result;
    },
    with(index, value) {
      const object = arrayLike(this);
      const length = lengthOf(object);
      const relative = toIntegerOrInfinity(index);
      const actual = relative >= 0 ? relative : length + relative;
      if (actual >= length || actual < 0) throw new RangeError("Invalid index");
      const result = new Array(length);
      for (let position = 0; position < length; position++) result[position] = position === actual ? value : object[position];
      return result;
    },
  };
  const copyTypedArray = {
    toReversed() {
      const array = checkTypedArray(this);
      return new array.constructor(array).reverse();
    },
    toSorted(compare) {
      if (compare !== undefined) callable(compare);
      const array = checkTypedArray(this);
      return new array.constructor(array).sort(compare);
    },
    with(index, value) {
      const array = checkTypedArray(this);
      const length = array.length;
      const relative = toIntegerOrInfinity(index);
      const actual = relative >= 0 ? relative : length + relative;
      const converted = array instanceof BigInt64Array || array instanceof BigUint64Array ? BigInt(value) : Number(value);
      if (actual >= array.length || actual < 0) throw new RangeError("Invalid index");
      const result = new array.constructor(array);
      result[actual] = converted;
      return result;
    },
  };
  for (const [target, members] of [
    [Array.prototype, findLast], [typedArrays.prototype, typedFindLast],
    [Array.prototype, copyArray], [typedArrays.prototype, copyTypedArray],
  ]) {
    for (const name of Object.keys(members)) {
      if (!(name in target)) hidden(target, name, members[name]);
    }
  }

  const base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const base64Values = (alphabet) => {
    const values = new Map();
    for (let index = 0; index < alphabet.length; index++) values.set(alphabet[index], index);
    return values;
  };
  const base64Decoders = { base64: base64Values(base64Alphabet), base64url: base64Values(base64UrlAlphabet) };
  const base64Option = (options) => {
    if (options !== undefined && (options === null || typeof options !== "object")) {
      throw new TypeError("Options must be an object");
    }
    const alphabet = options === undefined || options.alphabet === undefined ? "base64" : options.alphabet;
    if (alphabet !== "base64" && alphabet !== "base64url") throw new TypeError('alphabet must be "base64" or "base64url"');
    return alphabet;
  };
  const encodeBase64 = (bytes, alphabet, omitPadding) => {
    const digits = alphabet === "base64url" ? base64UrlAlphabet : base64Alphabet;
    let text = "";
    let index = 0;
    for (; index + 2 < bytes.length; index += 3) {
      const triple = (bytes[index] << 16) | (bytes[index + 1] << 8) | bytes[index + 2];
      text += digits[triple >> 18] + digits[(triple >> 12) & 63] + digits[(triple >> 6) & 63] + digits[triple & 63];
    }
    const rest = bytes.length - index;
    if (rest === 1) {
      const value = bytes[index] << 16;
      text += digits[value >> 18] + digits[(value >> 12) & 63] + (omitPadding ? "" : "==");
    } else if (rest === 2) {
      const value = (bytes[index] << 16) | (bytes[index + 1] << 8);
      text += digits[value >> 18] + digits[(value >> 12) & 63] + digits[(value >> 6) & 63] + (omitPadding ? "" : "=");
    }
    return text;
  };
  // Decodes all of `text` or throws SyntaxError; ASCII whitespace is skipped. "loose" accepts a last chunk without
  // padding and nonzero spare bits, "strict" refuses both, "stop-before-partial" leaves a partial last chunk out.
  const decodeBase64 = (text, alphabet, lastChunk) => {
    const values = base64Decoders[alphabet];
    const bytes = [];
    let chunk = [];
    let index = 0;
    const skipSpace = () => {
      while (index < text.length && " \t\n\f\r".includes(text[index])) index++;
    };
    const finishChunk = (padded) => {
      const [a, b, c = 0, d = 0] = chunk;
      const value = (a << 18) | (b << 12) | (c << 6) | d;
      if (lastChunk === "strict" && ((chunk.length === 2 && (value & 0xffff) !== 0) || (chunk.length === 3 && (value & 0xff) !== 0))) {
        throw new SyntaxError("Extra bits in the last base64 chunk");
      }
      if (lastChunk === "strict" && !padded && chunk.length < 4) throw new SyntaxError("Missing base64 padding");
      bytes.push(value >> 16);
      if (chunk.length > 2) bytes.push((value >> 8) & 255);
      if (chunk.length > 3) bytes.push(value & 255);
      chunk = [];
    };
    for (;;) {
      skipSpace();
      if (index >= text.length) break;
      const character = text[index];
      if (character === "=") {
        if (chunk.length < 2) throw new SyntaxError("Misplaced base64 padding");
        index++;
        skipSpace();
        if (chunk.length === 2) {
          if (index >= text.length || text[index] !== "=") throw new SyntaxError("Incomplete base64 padding");
          index++;
        }
        skipSpace();
        if (index < text.length) throw new SyntaxError("Unexpected data after base64 padding");
        finishChunk(true);
        return bytes;
      }
      const value = values.get(character);
      if (value === undefined) throw new SyntaxError("Invalid base64 character");
      chunk.push(value);
      index++;
      if (chunk.length === 4) finishChunk(true);
    }
    if (chunk.length === 1) throw new SyntaxError("Incomplete base64 chunk");
    if (chunk.length > 1 && lastChunk !== "stop-before-partial") finishChunk(false);
    return bytes;
  };
  if (!("fromBase64" in Uint8Array)) {
    hidden(Uint8Array, "fromBase64", function fromBase64(text, options) {
      if (typeof text !== "string") throw new TypeError("Expected a string");
      const alphabet = base64Option(options);
      const lastChunk = options === undefined || options.lastChunkHandling === undefined ? "loose" : options.lastChunkHandling;
      if (!["loose", "strict", "stop-before-partial"].includes(lastChunk)) {
        throw new TypeError('lastChunkHandling must be "loose", "strict" or "stop-before-partial"');
      }
      return new Uint8Array(decodeBase64(text, alphabet, lastChunk));
    });
  }
  if (!("toBase64" in Uint8Array.prototype)) {
    hidden(Uint8Array.prototype, "toBase64", function toBase64(options) {
      if (!(this instanceof Uint8Array)) throw new TypeError("toBase64 needs a Uint8Array");
      const alphabet = base64Option(options);
      return encodeBase64(this, alphabet, options !== undefined && Boolean(options.omitPadding));
    });
  }
  const latin1 = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let index = 0; index < text.length; index++) {
      const code = text.charCodeAt(index);
      if (code > 255) throw new DOMExceptionLike("The string contains characters outside of the Latin1 range");
      bytes[index] = code;
    }
    return bytes;
  };
  class DOMExceptionLike extends Error {}
  hidden(DOMExceptionLike.prototype, "name", "InvalidCharacterError");
  if (!("btoa" in globalThis)) {
    hidden(globalThis, "btoa", function btoa(text) {
      if (arguments.length === 0) throw new TypeError("btoa needs an argument");
      return encodeBase64(latin1(String(text)), "base64", false);
    });
  }
  if (!("atob" in globalThis)) {
    hidden(globalThis, "atob", function atob(text) {
      if (arguments.length === 0) throw new TypeError("atob needs an argument");
      let data = String(text).replace(/[\t\n\f\r ]/g, "");
      if (data.length % 4 === 0 && data.endsWith("==")) data = data.slice(0, -2);
      else if (data.length % 4 === 0 && data.endsWith("=")) data = data.slice(0, -1);
      if (data.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(data)) {
        throw new DOMExceptionLike("The string to be decoded is not correctly encoded");
      }
      return String.fromCharCode(...decodeBase64(data, "base64", "loose"));
    });
  }

  // --- The namespace ----------------------------------------------------------------------------------------------

  class ModelError extends Error {}
  hidden(ModelError.prototype, "name", "ModelError");

  const ownToString = Object.prototype.toString;
  const format = (value, nested = false) => {
    if (typeof value === "string") return nested ? JSON.stringify(value) : value;
    if (value instanceof Error) return value.stack ? `${String(value)}\n${value.stack}` : String(value);
    if (value === null || (typeof value !== "object" && typeof value !== "function")) return String(value);
    if (Array.isArray(value)) return `[${value.map((item) => format(item, true)).join(", ")}]`;
    if (value instanceof Set) return `Set {${[...value].map((item) => format(item, true)).join(", ")}}`;
    if (value instanceof Map) {
      return `Map {${[...value].map(([key, item]) => `${format(key, true)} => ${format(item, true)}`).join(", ")}}`;
    }
    if (typeof value === "function" || (typeof value.toString === "function" && value.toString !== ownToString)) {
      return String(value);
    }
    try {
      const text = JSON.stringify(value);
      return text === undefined ? String(value) : text;
    } catch {
      return String(value);
    }
  };

  native.initialize(ModelError, (value) => format(value, true));

  const log = (...values) => native.print(values.map((value) => format(value)).join(" "));
  hidden(globalThis, "console", Object.freeze({ log, info: log, debug: log, warn: log, error: log }));

  // Constructors scripts must not call take this first.
  const token = Symbol("quarvel");
  const check = (key) => {
    if (key !== token) throw new TypeError("Illegal constructor");
  };
  const isThenable = (value) =>
    value !== null && (typeof value === "object" || typeof value === "function") && typeof value.then === "function";


  // Runs an edit; any throw rolls the script's operation back before it reaches the script.
  const mutate = (edit) => {
    try {
      return edit();
    } catch (error) {
      native.abortOperation();
      throw error;
    }
  };

  // --- Entities ---------------------------------------------------------------------------------------------------

  // The reference behind each wrapper; wrappers hold nothing else.
  const ids = new WeakMap();
  const idOf = (entity) => ids.get(entity);

  class Entity {
    constructor(key, reference) {
      check(key);
      ids.set(this, reference);
      Object.freeze(this);
    }
    get entityId() {
      return native.entityId(idOf(this));
    }
    get isValid() {
      return native.valid(idOf(this));
    }
    get isDeleted() {
      return native.deleted(idOf(this));
    }
    toJSON() {
      const json = { type: this.type, entityId: this.entityId };
      if ("name" in this) json.name = this.name;
      return json;
    }
    toString() {
      return `${this.type}(${this.entityId})`;
    }
  }

  class DrawingElement extends Entity {
    get hidden() {
      return native.hidden(idOf(this));
    }
    set hidden(value) {
      mutate(() => native.setHidden(idOf(this), value));
    }
    get visible() {
      return !this.hidden;
    }
    // Anything but a boolean goes through unchanged, so the edit refuses it inside the operation.
    set visible(value) {
      mutate(() => native.setHidden(idOf(this), typeof value === "boolean" ? !value : value));
    }
  }

  const drawingKinds = new Set([
    "Edge",
    "Face",
    "ComponentInstance",
    "Group",
    "Guide",
    "Text",
    "LinearDimension",
    "SectionPlane",
  ]);
  const kinds = ["Vertex", "Edge", "Curve", "Loop", "EdgeUse", "Face", "ComponentDefinition"];
  kinds.push("ComponentInstance", "Group", "Material", "Layer", "Guide", "Text", "LinearDimension", "SectionPlane");
  const classes = {};
  for (const kind of kinds) {
    const base = drawingKinds.has(kind) ? DrawingElement : Entity;
    classes[kind] = { [kind]: class extends base {} }[kind];
  }
  classes.ArcCurve = class ArcCurve extends classes.Curve {};
  for (const [kind, made] of Object.entries(classes)) {
    hidden(made.prototype, "type", kind);
  }

  // One live object per reference number. The cache holds its objects weakly: once one is collected, its number is
  // handed back to the engine, unless a newer object for the same number took the cache entry meanwhile (that one
  // hands the number back when it goes).
  const weakCache = (make, release) => {
    const cache = new Map();
    const registry = new FinalizationRegistry(({ reference, weak }) => {
      if (cache.get(reference) !== weak) return;
      cache.delete(reference);
      release(reference);
    });
    return (reference) => {
      let made = cache.get(reference)?.deref();
      if (made === undefined) {
        made = make(reference);
        const weak = new WeakRef(made);
        cache.set(reference, weak);
        registry.register(made, { reference, weak });
      }
      return made;
    };
  };

  const wrapEntity = weakCache(
    (reference) => new classes[native.adoptEntity(reference)](token, reference),
    (reference) => native.releaseEntity(reference),
  );
  const wrap = (reference) => (reference === null ? null : wrapEntity(reference));

  // Integer index, negative counting from the end; undefined outside.
  const at = (list, index) => {
    const whole = Math.trunc(Number(index)) || 0;
    return list[whole < 0 ? list.length + whole : whole];
  };

  const contextIds = new WeakMap();
  class Entities {
    constructor(key, reference) {
      check(key);
      contextIds.set(this, reference);
      Object.freeze(this);
    }
    toArray() {
      return native.contextElements(contextIds.get(this)).map(wrap);
    }
    get length() {
      return native.contextElements(contextIds.get(this)).length;
    }
    at(index) {
      return at(this.toArray(), index);
    }
    ofType(type) {
      return this.toArray().filter((element) => element.type === type);
    }
    [Symbol.iterator]() {
      return this.toArray()[Symbol.iterator]();
    }
    toJSON() {
      return this.toArray();
    }
    toString() {
      return `Entities(${this.length})`;
    }
  }
  const entities = weakCache(
    (reference) => {
      native.adoptContext(reference);
      return new Entities(token, reference);
    },
    (reference) => native.releaseContext(reference),
  );

  // The script's handle on the open document; every member reads the document of the current run.
  class Model {
    constructor(key) {
      check(key);
      Object.freeze(this);
    }

    // Runs `body` as one named undo step; a throw, or a body that is not synchronous, rolls it back.
    operation(name, body) {
      if (typeof name !== "string") throw new TypeError("Operation names must be strings");
      if (typeof body !== "function") throw new TypeError("model.operation expects a function");
      native.startOperation(name);
      let result;
      try {
        result = body();
      } catch (error) {
        native.endOperation(false);
        throw error;
      }
      if (isThenable(result)) {
        native.endOperation(false);
        throw new ModelError("Operation bodies must be synchronous; await outside model.operation()");
      }
      native.endOperation(true);
      return result;
    }

    get entities() {
      return entities(native.rootContext());
    }

    // Scripts draw at the model's root until a context can be opened for editing.
    get activeEntities() {
      return this.entities;
    }

    undo() {
      native.undo();
    }

    redo() {
      native.redo();
    }
  }
  const model = new Model(token);

  const quarvel = Object.freeze({
    ModelError,
    Model,
    Entity,
    DrawingElement,
    Entities,
    ...classes,
    get activeModel() {
      return model;
    },
  });
  Object.defineProperty(globalThis, "quarvel", { value: quarvel, writable: false, enumerable: false, configurable: false });

  return { token, model, quarvel, format };
})
