// The composed text of the reader's parse error and its option callbacks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "openskp/ParseError.h"
#include "openskp/ParseOptions.h"

namespace openskp {
namespace {

// The text is the message followed by each detail that is present, in a fixed order and separated
// by " | ". Whether a detail is present is what counts, not its value, so offset 0 is still
// printed.
TEST(SkpParseError, ComposesTheKnownDetailsInOrder) {
  struct Case {
    const char* name;
    SkpParseError error;
    std::string text;
  };
  // The offset is printed in hexadecimal, so 6699 becomes 0x1a2b, while the definition id stays
  // decimal. Index and count appear only as a pair; one without the other is left out. A stage
  // outside the enumeration gives an empty name after "stage=".
  const Case cases[] = {
      {"message only", SkpParseError("Bad"), "Bad"},
      {"every detail", SkpParseError("Failed while processing record", ParseStage::tlv_walk, 3, 120, "F401", 6699, -5),
       "Failed while processing record | stage=tlv_walk | record=3/120 | tag=F401 | offset=0x1a2b | definitionId=-5"},
      {"index without count", SkpParseError("M", ParseStage::legacy_defs, 3), "M | stage=legacy_defs"},
      {"count without index", SkpParseError("M", std::nullopt, std::nullopt, 7), "M"},
      {"stage outside the enumeration", SkpParseError("M", static_cast<ParseStage>(9)), "M | stage="},
      {"offset zero", SkpParseError("M", std::nullopt, {}, {}, {}, 0), "M | offset=0x0"},
      {"offset 255", SkpParseError("M", std::nullopt, {}, {}, {}, 255), "M | offset=0xff"},
      {"definition only", SkpParseError("M", std::nullopt, {}, {}, {}, {}, 42), "M | definitionId=42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.error.what()), c.text);
  }
}

// A parse error may be copied on its way to a handler, so the copy must keep the separate fields
// as well as the text. The cause is an exception_ptr: it keeps the first exception alive with its
// own type, which rethrowing brings back.
TEST(SkpParseError, KeepsItsFieldsAndCauseThroughACopy) {
  const auto cause = std::make_exception_ptr(std::out_of_range("binary read exceeds buffer"));
  const SkpParseError original("M", ParseStage::zip_extract, 1, 2, "C409", 16, 7, cause);
  const SkpParseError copy = original;
  EXPECT_EQ(copy.stage, ParseStage::zip_extract);
  EXPECT_EQ(copy.record_index, 1u);
  EXPECT_EQ(copy.record_count, 2u);
  EXPECT_EQ(copy.tag, "C409");
  EXPECT_EQ(copy.offset, 16u);
  EXPECT_EQ(copy.definition_id, 7);
  EXPECT_THROW(std::rethrow_exception(copy.cause), std::out_of_range);
  EXPECT_STREQ(copy.what(), original.what());
}

TEST(ParseOptions, EmptyCallbacksDoNothingAndSetOnesHearEverything) {
  // Neither callback is set, so both calls must return without trying to invoke one.
  ParseOptions quiet;
  quiet.log(LogLevel::Info, "line");
  quiet.report_progress(ParseStage::tlv_walk, 1, 2);

  std::string heard;
  // Designated initialisers must follow the order in which the members are declared, so the
  // progress callback comes before the log callback.
  ParseOptions listening{.progress_callback =
                             [&](ParseStage stage, size_t done, size_t total) {
                               heard += std::string(stage_name(stage)) + std::to_string(done) + "/" +
                                        std::to_string(total) + ";";
                             },
                         .log_callback =
                             [&](LogLevel level, std::string_view text) {
                               heard += std::to_string(int(level)) + ":" + std::string(text) + ";";
                             }};
  // Both callbacks append to one string, which checks the order of the calls as well as their
  // arguments. The level is written as its number, and Warning is 0.
  listening.log(LogLevel::Warning, "skipped");
  listening.report_progress(ParseStage::tlv_walk, 501, 1001);
  EXPECT_EQ(heard, "0:skipped;tlv_walk501/1001;");
}

}  // namespace
}  // namespace openskp
