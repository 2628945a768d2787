function f(n) { return f(n + 1); }
try { f(0) } finally { [1,2].toSorted(); Uint8Array.fromBase64("Zm9v"); }
