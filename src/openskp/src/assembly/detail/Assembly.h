// Turns one parse's raw tables into the document the conversion reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/detail/SkpDocument.h"
#include "openskp/ParseOptions.h"
#include "records/detail/RawParsed.h"

namespace openskp {

// The decimal number at the start of the text as strtoll reads it: blanks, then one sign, then digits; none when
// there are no digits or the number does not fit.
std::optional<int64_t> LeadingInteger(std::string_view text);

// A layer id written in decimal (leading blanks and a sign accepted, anything after the digits ignored) becomes the
// layer's name when the id is known; a text with no number logs "Failed to resolve layer id '<text>' to a name" and
// stays, as does an unknown id.
void resolve_layer_reference(const RawParsed& parsed, const ParseOptions& options, std::string& reference);

// Resolves the layer references of every instance, face, section plane, construction line and point, dimension and
// text of the definition.
void resolve_definition_layers(const RawParsed& parsed, const ParseOptions& options, RawDefinition& definition);

// The definition's tables as self-contained records; consumes the definition.
SkpDefinition assemble_definition(RawDefinition&& definition, int64_t id);

// What resolving a definition's layers logged, kept to be passed on in the definitions' order.
using AssemblyLog = std::vector<std::pair<LogLevel, std::string>>;

// resolve_definition_layers, its log kept in `log`, then assemble_definition under the definition's own id. Reads
// only `parsed`'s layer table, so definitions may be assembled side by side.
SkpDefinition resolve_and_assemble_definition(const RawParsed& parsed, RawDefinition&& definition, int64_t id,
                                              AssemblyLog& log);

// Consumes the parse result.
SkpDocument assemble_document(RawParsed& parsed, const ParseOptions& options);

// parse_skp, then assemble_document; the raw tables and the bytes are released before it returns.
SkpDocument load_skp_document(std::vector<uint8_t> bytes, const ParseOptions& options);

}  // namespace openskp
