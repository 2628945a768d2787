// A face's loop found in a boolean's result far from the origin, with a side of 1e-9 m between two of its corners,
// and a check that triangles given by their corners cover such a loop.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model::testing {

// The loop moved along x so that its first corner lies near x.
inline std::vector<cgmath::Point3<double>> FarFaceLoop(double x) {
  static const std::vector<cgmath::Point3<double>> found = {{99881.77533133021, 2.005577819280246, 1.5274039401493997},
                                                            {99881.78182047195, 2.04488197119761, 1.5274039401493997},
                                                            {99881.75762439481, 2.049694870181359, 1.5071577071351494},
                                                            {99881.75774507727, 2.042667991217166, 1.5081953686937728},
                                                            {99881.75744266687, 2.0236716211751964, 1.5104912580939958},
                                                            {99881.75681907273, 2.0114508919747762, 1.5116206543225155},
                                                            {99881.75681907265, 2.01145089094467, 1.5116206543875645},
                                                            {99881.7565230152, 2.0080539809282465, 1.5118351618634953}};
  std::vector<cgmath::Point3<double>> loop;
  for (const cgmath::Point3<double>& p : found) loop.push_back({p.x - 99881.75 + x, p.y, p.z});
  return loop;
}

// What keeps `triangles` (three corners each) from covering `loop` once: an area off by more than 1e-9 of the
// loop's, a side inside used by other than two triangles, a side of the loop by other than one. Empty when they do.
inline std::string CoverFaults(const std::vector<cgmath::Point3<double>>& loop,
                               const std::vector<cgmath::Point3<double>>& triangles) {
  using Key = std::tuple<double, double, double>;
  // A side by its ends' keys, the lesser first.
  const auto side_of = [](const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
    const Key from{a.x, a.y, a.z};
    const Key to{b.x, b.y, b.z};
    return from < to ? std::pair{from, to} : std::pair{to, from};
  };
  cgmath::Vector3<double> twice{0, 0, 0};
  for (size_t k = 1; k + 1 < loop.size(); ++k) twice = twice + cgmath::Cross(loop[k] - loop[0], loop[k + 1] - loop[0]);
  const double area = cgmath::Length(twice) / 2;
  double covered = 0;
  std::map<std::pair<Key, Key>, int> uses;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    covered += cgmath::Length(cgmath::Cross(triangles[t + 1] - triangles[t], triangles[t + 2] - triangles[t])) / 2;
    for (size_t k = 0; k < 3; ++k) ++uses[side_of(triangles[t + k], triangles[t + (k + 1) % 3])];
  }
  std::string faults;
  if (!(std::abs(covered - area) <= 1e-9 * area)) faults += "covers " + std::to_string(covered / area) + " of it; ";
  for (size_t k = 0; k < loop.size(); ++k) {
    const auto found = uses.find(side_of(loop[k], loop[(k + 1) % loop.size()]));
    if (found == uses.end() || found->second != 1) faults += "loop side " + std::to_string(k) + " is not used once; ";
    if (found != uses.end()) uses.erase(found);
  }
  const auto inside_faults = std::ranges::count_if(uses, [](const auto& use) { return use.second != 2; });
  if (inside_faults > 0) faults += std::to_string(inside_faults) + " sides inside not shared by two triangles";
  return faults;
}

}  // namespace model::testing
