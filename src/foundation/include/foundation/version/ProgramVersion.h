// The version the program shows, writes into its recovery copies and reports to its services.
#pragma once

namespace version {

inline constexpr char kProgramVersion[] = "0.28";

}  // namespace version
