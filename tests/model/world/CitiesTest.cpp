// Tests of the city table and its lookups: nearest city and typed search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/Cities.h"
#include "model/TimeZones.h"

namespace model {
namespace {

// Keeps the order of its input, so the result can be compared with an expected list of labels.
// Each pointer is dereferenced, so none may be null.
std::vector<std::string> Labels(const std::vector<const City*>& cities) {
  std::vector<std::string> labels;
  for (const City* city : cities) labels.push_back(CityLabel(*city));
  return labels;
}

// Scans for an exact label match. An unknown label gives Cities().size(), one past the last index,
// so a caller has to check the result before indexing with it.
size_t Rank(std::string_view label) {
  const auto cities = Cities();
  for (size_t i = 0; i < cities.size(); ++i) {
    if (CityLabel(cities[i]) == label) return i;
  }
  return cities.size();
}

TEST(Cities, TableOrderAndZones) {
  const auto cities = Cities();
  ASSERT_FALSE(cities.empty());
  EXPECT_STREQ(cities.front().name, "Tokyo");
  std::vector<bool> zone_used(TimeZones().size(), false);
  for (size_t i = 0; i < cities.size(); ++i) {
    SCOPED_TRACE(cities[i].name);
    if (i > 0) {
      // Neighbours with equal populations pass; a rise from one row to the next fails.
      EXPECT_GE(cities[i - 1].population, cities[i].population);
    }
    // This has to be an ASSERT: the next line writes zone_used at this index, and a value past the
    // end would write outside the vector.
    ASSERT_LT(cities[i].time_zone, TimeZones().size());
    zone_used[cities[i].time_zone] = true;
    EXPECT_LE(std::abs(cities[i].latitude), 90.0f);
    EXPECT_LE(std::abs(cities[i].longitude), 180.0f);
  }
  EXPECT_EQ(std::ranges::count(zone_used, false), 0) << "every zone belongs to a city";

  const size_t brussels = Rank("Brussels, Belgium");
  ASSERT_LT(brussels, cities.size());
  EXPECT_STREQ(TimeZones()[cities[brussels].time_zone].name, "Europe/Brussels");
}

TEST(Cities, NearestCity) {
  const NearbyCity brussels = NearestCity(50.85, 4.35);
  EXPECT_EQ(CityLabel(*brussels.city), "Brussels, Belgium");
  EXPECT_NEAR(brussels.kilometres, 2.2, 1.0);

  // At a city's own point the distance is nothing and the city itself wins.
  const City& tokyo = Cities().front();
  const NearbyCity at_tokyo = NearestCity(tokyo.latitude, tokyo.longitude);
  // Compares addresses, so NearestCity has to return a pointer into the table that Cities() views,
  // not to a copy.
  EXPECT_EQ(at_tokyo.city, &tokyo);
  EXPECT_NEAR(at_tokyo.kilometres, 0.0, 1e-3);

  // Half the Earth's circumference is the farthest any point can be.
  const NearbyCity ocean = NearestCity(-60.0, -130.0);
  EXPECT_GT(ocean.kilometres, 1000.0);
  EXPECT_LE(ocean.kilometres, 20015.1);
}

TEST(Cities, SearchRanksPrefixesBeforeSubstrings) {
  const std::vector<const City*> san = SearchCities("san", 100);
  const std::vector<std::string> labels = Labels(san);
  const auto position = [&](std::string_view label) { return std::ranges::find(labels, label) - labels.begin(); };
  // Both names start with "san", so this pair tests the order inside the prefix group, which is
  // table order.
  EXPECT_LT(position("Santiago, Chile"), position("San Francisco, United States of America"));
  // Every city whose name starts with the query comes before every one that only contains it, each group in table
  // order.
  auto lowered = [](std::string text) {
    // std::tolower needs an unsigned char value. A UTF-8 byte such as 0xC3 is negative where plain
    // char is signed, and passing it unconverted would be undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  bool in_substrings = false;
  const City* previous = nullptr;
  for (const City* city : san) {
    SCOPED_TRACE(CityLabel(*city));
    const bool prefix = lowered(city->ascii_name).starts_with("san") || lowered(city->name).starts_with("san");
    if (!prefix && !in_substrings) {
      in_substrings = true;
      // The substring group starts again from the top of the table, so its first city must not be
      // compared with the last prefix match.
      previous = nullptr;
    }
    EXPECT_FALSE(prefix && in_substrings);
    EXPECT_TRUE(lowered(CityLabel(*city)).contains("san") || lowered(city->ascii_name).contains("san"));
    if (previous != nullptr) {
      // Address order stands for table order because the results point into one contiguous table.
      // Strict less-than also rejects a city listed twice within a group.
      EXPECT_LT(previous, city);
    }
    previous = city;
  }
  // Shows that the loop reached the second group, so the boundary between the groups was really
  // tested.
  EXPECT_TRUE(in_substrings);
  // Staying under the limit of 100 means the list was not cut short.
  EXPECT_LT(san.size(), 100u);
}

TEST(Cities, SearchCases) {
  struct Case {
    const char* query;
    size_t limit;
    std::vector<std::string> first;  // the leading results, in order
    size_t count;
  };
  const Case cases[] = {
      {"", 8, {}, 0},
      {"brussels", 8, {"Brussels, Belgium"}, 1},
      {"BRUSSELS", 8, {"Brussels, Belgium"}, 1},
      {"s\xc3\xa3o", 8, {"S\xc3\xa3o Lu\xc3\xads, Brazil"}, 1},  // through the display name only
      {"tokyo", 0, {}, 0},
      {"zzzz", 8, {}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = Labels(SearchCities(c.query, c.limit));
    EXPECT_EQ(found.size(), c.count) << c.query;
    // Bounded by both lengths, so a result that is too short fails the count check above and is
    // not read past its end.
    for (size_t i = 0; i < c.first.size() && i < found.size(); ++i) EXPECT_EQ(found[i], c.first[i]) << c.query;
  }

  EXPECT_EQ(SearchCities("a", 8).size(), 8u);

  // A country matches through the labels only, as substrings, most populous first.
  const auto brazil = SearchCities("brazil", 1000);
  ASSERT_GT(brazil.size(), 8u);
  for (size_t i = 0; i < brazil.size(); ++i) {
    EXPECT_STREQ(brazil[i]->country, "Brazil");
    if (i > 0) {
      EXPECT_GE(brazil[i - 1]->population, brazil[i]->population);
    }
  }
  // The size assertion above also makes front() valid here. A limit of 1 has to keep the head of
  // the full ranking.
  EXPECT_EQ(Labels(SearchCities("brazil", 1)), Labels({brazil.front()}));
}

}  // namespace
}  // namespace model
