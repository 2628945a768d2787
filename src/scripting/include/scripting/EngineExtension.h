// What an engine's owner adds to the engine: natives beyond the engine's own and a prelude that reaches them. Made
// by the owner, which keeps it alive longer than the engine.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/Call.h"

namespace scripting {

// Strict global code an extension's prelude evaluates when it first needs it, with `native.makeSection(name, ...)`;
// its value is a function, called with the arguments after the name. The name is the file name failures name.
struct EngineSection {
  std::string_view name;
  std::string_view source;
};

struct EngineExtension {
  // Installed on the `native` object after the engine's own natives, the model natives and the math natives.
  std::span<const NativeEntry> natives;
  // Strict global code evaluated after the public prelude; its value is a function called with `native` and what
  // the public prelude returned.
  std::string_view prelude_source;
  // The file name failures in the prelude name.
  std::string prelude_name;
  std::span<const EngineSection> sections;
  // The failure of a run that ends while the promise it waits for is still pending; empty: the engine's own text.
  std::string pending_message;
  // What natives that would write an image to a file the script names throw instead; empty: they may.
  std::string file_write_refusal;
};

// One call of a function of the object the extension's prelude returned.
struct EngineEntry {
  std::string name;
  // JSON texts, each parsed into one argument.
  std::vector<std::string> arguments;
  // The namespace of the engine's main module goes before the parsed arguments.
  bool module_first = false;
  // The lease refuses edits during the call.
  bool read_only = false;
  // Natives refuse the lease during the call, as if the model the work began in had been closed.
  bool closed_model = false;
  // Made even when an earlier entry of the same run failed.
  bool after_failure = false;
  // Receives the value the call's promise fulfils with (or the call returned), as a string; may be null.
  std::string* result = nullptr;
};

}  // namespace scripting
