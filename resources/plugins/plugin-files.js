// The plugin API's chosen files, file dialogs, importers and exporters and fetches. Made the first time a plugin uses
// one of them or the host answers one, since most plugins use none; its value is the function the plugin prelude
// calls with `native`, the public prelude's internals and what it shares of its own.
(function (native, core, shared) {
  "use strict";

  const { isFunction, isId, isThenable, label, userWaits } = shared;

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

  return Object.freeze({ askForFile, answerFileDialog, registerFormat, runFileFormat, requestFetch, answerFetch });
})
