#include <gtest/gtest.h>

#include "detail/InformationWindows.h"
#include "detail/OpenSourceCredits.h"
#include "gui/OpenInBrowser.h"

namespace gui::detail {
namespace {

TEST(OpenInBrowser, OnlyHttpsAddressesOpen) {
  struct Case {
    std::string_view address;
    bool browsable;
  };
  for (const Case c :
       {Case{"https://quarvel.example/docs/user-guide/first-model/", true}, Case{"https://", false},
        Case{"http://quarvel.example/", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
        Case{"HTTPS://quarvel.example/", false}, Case{"https://a.example/ --new-window", false},
        Case{"https://a.example/\nrm", false}, Case{"", false}}) {
    EXPECT_EQ(IsBrowsableAddress(c.address), c.browsable) << c.address;
  }
  // Refused addresses never reach the system's opener.
  EXPECT_FALSE(OpenInBrowser("ftp://quarvel.example/"));
}

TEST(OpenInBrowser, EveryCreditLinksToItsLicenceOverHttps) {
  for (const OpenSourceCredit& credit : kOpenSourceCredits) {
    EXPECT_TRUE(IsBrowsableAddress(credit.address)) << credit.name;
    EXPECT_FALSE(credit.license.empty()) << credit.name;
  }
}

TEST(Diagnostics, HistoryFiguresAgainstTheirLimits) {
  EXPECT_EQ(HistoryStepsText(12, 500), "12 of 500");
  EXPECT_EQ(HistoryStepsText(12, 0), "12");
  EXPECT_EQ(HistoryMemoryText(3 * 1048576 / 2, 268'435'456), "1.5 MiB of 256.0 MiB");
  EXPECT_EQ(HistoryMemoryText(0, 0), "0.0 MiB");
}

}  // namespace
}  // namespace gui::detail
