// Fields that few records set, held behind one pointer that stays null while every field holds its default, so
// that the records of the many that set none stay small.
#pragma once

#include <memory>
#include <utility>

namespace model::detail {

// Reads see the defaults through one shared value while nothing is set; Set allocates the fields on first use.
// Copies copy the fields (none while they hold the defaults) and equality compares them, so a record whose fields
// went back to their defaults equals one that never set them.
template <typename Fields>
class RareFields {
 public:
  RareFields() = default;
  RareFields(const Fields& fields) { *this = fields; }  // NOLINT: converts implicitly, like the fields themselves
  RareFields(const RareFields& other) { *this = *other; }
  RareFields(RareFields&&) noexcept = default;
  RareFields& operator=(const RareFields& other) {
    if (this != &other) *this = *other;
    return *this;
  }
  RareFields& operator=(RareFields&&) noexcept = default;
  RareFields& operator=(const Fields& fields) {
    if (fields == Defaults()) {
      fields_.reset();
    } else if (fields_ != nullptr) {
      *fields_ = fields;
    } else {
      fields_ = std::make_unique<Fields>(fields);
    }
    return *this;
  }
  ~RareFields() = default;

  const Fields& operator*() const { return fields_ != nullptr ? *fields_ : Defaults(); }
  const Fields* operator->() const { return &**this; }
  // Sets one field; the fields go back to none once every one holds its default again.
  template <typename Field, typename Value>
  void Set(Field Fields::*field, Value&& value) {
    if (fields_ == nullptr) {
      if (Defaults().*field == value) return;
      fields_ = std::make_unique<Fields>();
    }
    (*fields_).*field = std::forward<Value>(value);
    if (*fields_ == Defaults()) fields_.reset();
  }

  friend bool operator==(const RareFields& a, const RareFields& b) { return *a == *b; }

 private:
  static const Fields& Defaults() {
    static const Fields defaults{};
    return defaults;
  }

  std::unique_ptr<Fields> fields_;
};

}  // namespace model::detail
