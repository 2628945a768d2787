// Project buffers for tests, written as the schema's JSON text and compiled in process with the schema itself,
// so a case shows exactly the fields it stores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace model::project::test {

// Field name to JSON value.
using JsonFields = std::map<std::string, std::string>;

// A JSON object of the given fields.
std::string JsonObject(const JsonFields& fields);
// A drawing context's table: the given fields, and an empty vector for each required one not given.
std::string EntitiesJson(JsonFields fields = {});
// A project table: version 1, empty materials and definitions and empty root contents unless given otherwise.
std::string ProjectJson(JsonFields fields = {});

// The size-prefixed buffer with identifier that the JSON text describes; fails the test when it does not parse.
std::vector<uint8_t> CompileProject(const std::string& json);
std::vector<uint8_t> CompileProject(const JsonFields& fields);

// The schema file in the source tree and the schema compiler the build uses.
std::filesystem::path ProjectSchemaPath();
std::filesystem::path FlatcPath();

}  // namespace model::project::test
