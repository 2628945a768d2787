// Lists what the prelude installs on the quarvel namespace, one "installed: " line per class, member and function:
// static and prototype members of each class and the own properties of its instances, so they can be compared with
// what the declaration file declares. Symbols other than the well-known ones are the prelude's private tokens.
const skipped = new Set(["length", "name", "prototype", "constructor"]);
const samples = {
  Point3d: () => new quarvel.Point3d(),
  Vector3d: () => new quarvel.Vector3d(),
  Camera: () => new quarvel.Camera([1, 0, 0], [0, 0, 0]),
};
const keyName = (key) => {
  if (typeof key === "string") return key;
  const wellKnown = Object.getOwnPropertyNames(Symbol).find((name) => Symbol[name] === key);
  return wellKnown === undefined ? null : `[Symbol.${wellKnown}]`;
};
const names = new Set();
const addMembers = (owner, object, omitted) => {
  for (const key of Reflect.ownKeys(object)) {
    const name = keyName(key);
    if (name !== null && !omitted.has(name)) names.add(`${owner}.${name}`);
  }
};
for (const key of Reflect.ownKeys(quarvel)) {
  const { value } = Object.getOwnPropertyDescriptor(quarvel, key);
  const isClass = typeof value === "function" && Function.prototype.toString.call(value).startsWith("class");
  names.add(key);
  if (!isClass) continue;
  addMembers(key, value, skipped);
  addMembers(key, value.prototype, new Set(["constructor"]));
  if (key in samples) addMembers(key, samples[key](), new Set());
}
for (const name of [...names].sort()) console.log(`installed: ${name}`);
