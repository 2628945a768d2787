// The version the program shows, writes into its recovery copies and reports to its services.
#pragma once

namespace services {

inline constexpr char kProgramVersion[] = "0.28";

}  // namespace services
