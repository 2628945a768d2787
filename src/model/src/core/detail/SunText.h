// The sun's texts as the model keeps them: location names and time zones reach files and JSON, which take only
// well-formed UTF-8.
#pragma once

#include "model/SunSettings.h"

namespace model::detail {

// `sun` with every malformed byte of its location name and time zone replaced by U+FFFD.
SunSettings WithRepairedText(SunSettings sun);

}  // namespace model::detail
