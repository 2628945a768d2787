// Compiles project JSON with the schema through the FlatBuffers parser.
#include "file/ProjectJson.h"

#include <flatbuffers/idl.h>
#include <flatbuffers/util.h>
#include <gtest/gtest.h>

namespace model::project::test {

std::filesystem::path ProjectSchemaPath() {
  return QUARVEL_PROJECT_SCHEMA;
}
std::filesystem::path FlatcPath() {
  return QUARVEL_FLATC;
}

std::string JsonObject(const JsonFields& fields) {
  std::string text = "{";
  // Only the opening brace is in the text before the first field, so a size above 1 means a comma
  // is due: a = 1 and b = 2 give "{ a: 1, b: 2 }". Values go in verbatim, so a string value must
  // bring its own quotes.
  for (const auto& [name, value] : fields) text += (text.size() > 1 ? ", " : " ") + name + ": " + value;
  return text + " }";
}

std::string EntitiesJson(JsonFields fields) {
  // try_emplace leaves a field the caller gave untouched, even one set to malformed JSON.
  for (const char* name : {"vertices", "edges", "curves", "loops", "faces", "containers"})
    fields.try_emplace(name, "[]");
  return JsonObject(fields);
}

std::string ProjectJson(JsonFields fields) {
  fields.try_emplace("version", "1");
  fields.try_emplace("materials", "[]");
  fields.try_emplace("definitions", "[]");
  fields.try_emplace("root_entities", EntitiesJson());
  return JsonObject(fields);
}

std::vector<uint8_t> CompileProject(const std::string& json) {
  std::string schema;
  EXPECT_TRUE(flatbuffers::LoadFile(ProjectSchemaPath().c_str(), false, &schema));
  flatbuffers::IDLOptions options;
  options.size_prefixed = true;
  options.allow_non_utf8 = true;  // tests store malformed text on purpose
  flatbuffers::Parser parser(options);
  // The schema goes first into the same parser, since ParseJson needs its root table to read the
  // JSON against.
  EXPECT_TRUE(parser.Parse(schema.c_str())) << parser.error_;
  if (!parser.ParseJson(json.c_str())) {
    // The smallest project stands in, so the failing case reports instead of reading a missing buffer.
    ADD_FAILURE() << parser.error_ << "\n" << json;
    return CompileProject(ProjectJson());
  }
  const uint8_t* start = parser.builder_.GetBufferPointer();
  // Copies the bytes, length prefix included, because the parser's builder owns them and is
  // destroyed on return.
  return {start, start + parser.builder_.GetSize()};
}

std::vector<uint8_t> CompileProject(const JsonFields& fields) {
  return CompileProject(ProjectJson(fields));
}

}  // namespace model::project::test
