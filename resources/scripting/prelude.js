// Gives the engine the standard members that scripts are promised but this engine version lacks, then the console,
// the argument checks and the way to the rest of the public `quarvel` namespace (namespace.js), which is made on
// first use. Evaluated once per JavaScript context as strict global code; its value is the function the engine calls
// with `native` and the wrapper natives, which make and read the entity objects. That function returns the internals
// an extension's prelude builds on.
//
// Only its functions written as parenthesized function expressions are compiled with it: those every engine calls
// while it starts and those most scripts call. The others are compiled in an engine when it first calls them, which
// spares every other engine making them.
(function (native, wrappers) {
  "use strict";

  // Properties are defined with Object.defineProperties: the engine writes defineProperty in JavaScript of its own,
  // which every engine copied in at its first call.
  const hidden = (function (target, name, value) {
    return Object.defineProperties(target, { [name]: { value, writable: true, configurable: true, enumerable: false } });
  });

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
  // %TypedArray%, once addTypedArrayMembers ran.
  let typedArrays = null;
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
  // The loops that run while an engine starts count with an index: iterating an array or destructuring one there
  // made every engine copy in the engine's own iterator code.
  const addMissing = (function (target, members) {
    const names = Object.keys(members);
    for (let index = 0; index < names.length; index++) {
      if (!(names[index] in target)) hidden(target, names[index], members[names[index]]);
    }
  });
  addMissing(Array.prototype, findLast);
  addMissing(Array.prototype, copyArray);

  const base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const base64Values = (alphabet) => {
    const values = new Map();
    for (let index = 0; index < alphabet.length; index++) values.set(alphabet[index], index);
    return values;
  };
  // Made on first decode: filling them cost every engine's start, and few scripts decode base64.
  let base64Decoders = null;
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
    base64Decoders ??= { base64: base64Values(base64Alphabet), base64url: base64Values(base64UrlAlphabet) };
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
  // The engine calls this when code first names a typed array class or a native first makes a typed array: making
  // those classes cost every engine's start, and few scripts use them. Running it again adds nothing.
  const addTypedArrayMembers = () => {
    typedArrays = Object.getPrototypeOf(Int8Array);
    addMissing(typedArrays.prototype, typedFindLast);
    addMissing(typedArrays.prototype, copyTypedArray);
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
  };
  const latin1 = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let index = 0; index < text.length; index++) {
      const code = text.charCodeAt(index);
      if (code > 255) throw invalidCharacter("The string contains characters outside of the Latin1 range");
      bytes[index] = code;
    }
    return bytes;
  };
  // The class is made with its first error, which few engines throw.
  let DOMExceptionLike = null;
  const invalidCharacter = (message) => {
    if (DOMExceptionLike === null) {
      DOMExceptionLike = class extends Error {};
      hidden(DOMExceptionLike.prototype, "name", "InvalidCharacterError");
    }
    return new DOMExceptionLike(message);
  };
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
        throw invalidCharacter("The string to be decoded is not correctly encoded");
      }
      return String.fromCharCode(...decodeBase64(data, "base64", "loose"));
    });
  }

  // --- The namespace ----------------------------------------------------------------------------------------------

  class ModelError extends Error {}
  hidden(ModelError.prototype, "name", "ModelError");

  const ownToString = Object.prototype.toString;
  const format = (function (value, nested = false) {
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
  });

  // The model's coordinate range, as a bound and as its messages name it.
  const range = native.initialize(ModelError, (value) => format(value, true), addTypedArrayMembers);
  const maxCoordinate = range[0];
  const coordinateRange = range[1];

  const log = (function (...values) {
    return native.print(values.map((value) => format(value)).join(" "));
  });
  hidden(globalThis, "console", Object.freeze({ log, info: log, debug: log, warn: log, error: log }));

  // Constructors scripts must not call take this first.
  const token = Symbol("quarvel");
  const check = (function (key) {
    if (key !== token) throw new TypeError("Illegal constructor");
  });
  const isThenable = (function (value) {
    return value !== null && (typeof value === "object" || typeof value === "function") &&
      typeof value.then === "function";
  });

  // --- Argument checks --------------------------------------------------------------------------------------------

  const finite = (function (value, what = "Coordinates") {
    if (typeof value !== "number") throw new TypeError(`${what} must be numbers`);
    if (!Number.isFinite(value)) throw new RangeError(`${what} must be finite`);
    return value;
  });
  // Reads at most one element past three, so an endless iterable is refused rather than drained.
  const triple = (function (value, what) {
    if (value === null || typeof value !== "object" || typeof value[Symbol.iterator] !== "function") {
      throw new TypeError(`Expected ${what} or a three-number array`);
    }
    const items = [];
    for (const item of value) {
      items.push(item);
      if (items.length > 3) break;
    }
    if (items.length !== 3) throw new TypeError("Expected three coordinates");
    return items.map((item) => finite(item));
  });
  // Sizes beyond the model's coordinate range, or too small to tell two points apart, are refused here with their
  // name rather than deep in the kernel.
  const positive = (value, what) => {
    if (finite(value, what) <= 0) throw new RangeError(`${what} must be positive`);
    if (value <= 1e-9) throw new RangeError(`${what} must be more than 1e-9`);
    if (value > maxCoordinate) throw new RangeError(`${what} must lie within ${coordinateRange}`);
    return value;
  };
  const count = (value, what, maximum = 360) => {
    if (!Number.isInteger(value)) throw new TypeError(`${what} must be an integer`);
    if (value < 3 || value > maximum) throw new RangeError(`${what} must be between 3 and ${maximum}`);
    return value;
  };
  const freeze = Object.freeze;
  const rgba = (value) => {
    if (value === null || typeof value !== "object") {
      throw new TypeError("Colors must be objects with r, g, b and optionally a");
    }
    const what = "Color components";
    return [finite(value.r, what), finite(value.g, what), finite(value.b, what), finite(value.a ?? 1, what)];
  };

  // Runs an edit; any throw rolls the script's operation back before it reaches the script.
  const mutate = (function (edit) {
    try {
      return edit();
    } catch (error) {
      native.abortOperation();
      throw error;
    }
  });

  // --- The rest of the namespace, made on first use --------------------------------------------------------------

  // The namespace is made when code first names the global `quarvel` or an extension's prelude first reads one of
  // its parts here. Most plugins touch neither while they start, and making it took most of a small plugin's start.
  const shared = {
    hidden, format, ModelError, token, check, isThenable, finite, triple, positive, count, freeze, rgba, mutate,
  };
  let namespace = null;
  const made = (function () {
    namespace ??= native.makeSection("quarvel:namespace", native, wrappers, shared);
    return namespace;
  });
  const internals = { token, finite, triple, mutate, freeze, count, rgba, format };
  const madeNames = [
    "coordinates", "id", "Point3d", "Vector3d", "transformation", "Transformation", "wrap", "Entity", "Material",
    "Text", "at", "frame", "container", "elementIds", "Camera", "model", "quarvel",
  ];
  const madeParts = {};
  for (let index = 0; index < madeNames.length; index++) {
    const name = madeNames[index];
    madeParts[name] = {
      get: (function () {
        return made()[name];
      }),
    };
  }
  Object.defineProperties(internals, madeParts);
  return internals;
})
