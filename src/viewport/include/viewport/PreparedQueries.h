// A query scene built for one model revision and not installed yet.
#pragma once

#include <cstdint>
#include <memory>

namespace viewport {

namespace detail {
struct QueryScene;
}  // namespace detail

// The session keeps the scene here while the presenter has not taken the matching render scene, so that picking
// never runs on geometry the screen does not show yet; View::InstallQueries takes it over. Move-only; a moved-from
// handle holds nothing.
class PreparedQueries {
 public:
  explicit PreparedQueries(std::unique_ptr<detail::QueryScene> scene);
  PreparedQueries(PreparedQueries&&) noexcept;
  PreparedQueries& operator=(PreparedQueries&&) noexcept;
  ~PreparedQueries();

  // The model revision the scene was built for; 0 when the handle holds nothing.
  [[nodiscard]] uint64_t Revision() const;
  [[nodiscard]] bool HoldsScene() const { return scene_ != nullptr; }
  // Hands the scene over, leaving the handle empty.
  [[nodiscard]] std::unique_ptr<detail::QueryScene> Release() &&;

 private:
  std::unique_ptr<detail::QueryScene> scene_;
};

}  // namespace viewport
