import { f } from "./lib.js";
console.log(f(2));
await import("./lib.js");
//@module lib.js
export function f(x) { return x * 2; }
