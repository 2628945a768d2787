// A tagged union whose small alternatives live inline and whose large ones live behind one owning pointer, so
// that its size follows the small alternatives while every alternative stays a value (copies copy it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace model::detail {

template <typename T, typename... Alternatives>
concept OneOf = (std::is_same_v<std::remove_cvref_t<T>, Alternatives> || ...);

// Alternatives of at most `kInlineBytes` bytes (alignment at most 8, moves that cannot throw) are stored inline;
// the others are allocated. The index is one byte placed after the storage, so an enclosing object can put
// small members in the tail padding of a [[no_unique_address]] member of this type. A variant moved from while it
// held an allocated alternative may only be assigned or destroyed.
template <size_t kInlineBytes, typename... Alternatives>
class CompactVariant {
  static_assert(kInlineBytes >= sizeof(void*) && kInlineBytes % 8 == 0);
  static_assert(sizeof...(Alternatives) >= 1 && sizeof...(Alternatives) < 256);

  template <typename T>
  static constexpr size_t kIndexOf = [] {
    constexpr bool kMatches[] = {std::is_same_v<T, Alternatives>...};
    static_assert(std::ranges::count(kMatches, true) == 1, "not exactly one alternative of this type");
    return static_cast<size_t>(std::ranges::find(kMatches, true) - std::begin(kMatches));
  }();

  template <size_t kIndex>
  using At = std::tuple_element_t<kIndex, std::tuple<Alternatives...>>;

 public:
  template <typename T>
  static constexpr bool kStoredInline = sizeof(T) <= kInlineBytes &&
                                        alignof(T) <= 8 && std::is_nothrow_move_constructible_v<T>;

  template <size_t kIndex>
  using Alternative = At<kIndex>;

  CompactVariant() : CompactVariant(At<0>{}) {}

  // Converts implicitly, like std::variant.
  template <OneOf<Alternatives...> T>
  CompactVariant(T&& value) {  // NOLINT
    Construct<std::remove_cvref_t<T>>(std::forward<T>(value));
  }

  CompactVariant(const CompactVariant& other) {
    other.Dispatch([&]<typename T>(const T& value) { Construct<T>(value); });
  }

  CompactVariant(CompactVariant&& other) noexcept { TakeFrom(other); }

  CompactVariant& operator=(const CompactVariant& other) {
    if (this != &other) {
      other.Dispatch([&]<typename T>(const T& value) { Assign<T>(value); });
    }
    return *this;
  }

  CompactVariant& operator=(CompactVariant&& other) noexcept {
    if (this != &other) {
      Destroy();
      TakeFrom(other);
    }
    return *this;
  }

  template <OneOf<Alternatives...> T>
  CompactVariant& operator=(T&& value) {
    Assign<std::remove_cvref_t<T>>(std::forward<T>(value));
    return *this;
  }

  ~CompactVariant() { Destroy(); }

  // The position of the held alternative in the list of alternatives.
  size_t index() const { return index_; }

  template <typename T>
  bool Holds() const {
    return index_ == kIndexOf<T>;
  }

  // The held value when it is a T, else null.
  template <typename T>
  T* GetIf() {
    return Holds<T>() ? Pointer<T>() : nullptr;
  }
  template <typename T>
  const T* GetIf() const {
    return Holds<T>() ? Pointer<T>() : nullptr;
  }

  // The held value; throws std::bad_variant_access when it is not a T.
  template <typename T>
  T& Get() {
    if (!Holds<T>()) throw std::bad_variant_access();
    return *Pointer<T>();
  }
  template <typename T>
  const T& Get() const {
    if (!Holds<T>()) throw std::bad_variant_access();
    return *Pointer<T>();
  }

  // Calls `visit` with the held value; every alternative's call must return the same type.
  template <typename Visitor>
  decltype(auto) Visit(Visitor&& visit) {
    return Dispatch(visit);
  }
  template <typename Visitor>
  decltype(auto) Visit(Visitor&& visit) const {
    return Dispatch(visit);
  }

  friend bool operator==(const CompactVariant& a, const CompactVariant& b) {
    if (a.index_ != b.index_) return false;
    return a.Dispatch([&]<typename T>(const T& value) { return value == *b.template Pointer<T>(); });
  }

 private:
  template <typename T, typename Self>
  static auto* PointerOf(Self& self) {
    using Value = std::conditional_t<std::is_const_v<Self>, const T, T>;
    if constexpr (kStoredInline<T>) {
      return std::launder(reinterpret_cast<Value*>(self.storage_));
    } else {
      return static_cast<Value*>(*std::launder(reinterpret_cast<T* const*>(self.storage_)));
    }
  }
  template <typename T>
  T* Pointer() {
    return PointerOf<T>(*this);
  }
  template <typename T>
  const T* Pointer() const {
    return PointerOf<T>(*this);
  }

  // Calls `visit` with a pointer to the held value (null only in an allocated alternative that was moved from),
  // through a table with one entry per alternative.
  template <typename Self, typename Visitor>
  static decltype(auto) DispatchPointer(Self& self, Visitor&& visit) {
    return DispatchPointer(self, visit, std::index_sequence_for<Alternatives...>{});
  }
  template <typename Self, typename Visitor, size_t... kIndex>
  static decltype(auto) DispatchPointer(Self& self, Visitor& visit, std::index_sequence<kIndex...>) {
    using Result = decltype(visit(PointerOf<At<0>>(self)));
    using Entry = Result (*)(Self&, Visitor&);
    static constexpr Entry kCalls[] = {
        [](Self& held, Visitor& call) -> Result { return call(PointerOf<At<kIndex>>(held)); }...};
    return kCalls[self.index_](self, visit);
  }
  template <typename Self, typename Visitor>
  static decltype(auto) DispatchValue(Self& self, Visitor& visit) {
    return DispatchPointer(self, [&](auto* value) -> decltype(auto) { return visit(*value); });
  }
  template <typename Visitor>
  decltype(auto) Dispatch(Visitor&& visit) {
    return DispatchValue(*this, visit);
  }
  template <typename Visitor>
  decltype(auto) Dispatch(Visitor&& visit) const {
    return DispatchValue(*this, visit);
  }

  // Constructs a T in the empty storage.
  template <typename T, typename Value>
  void Construct(Value&& value) {
    if constexpr (kStoredInline<T>) {
      ::new (static_cast<void*>(storage_)) T(std::forward<Value>(value));
    } else {
      ::new (static_cast<void*>(storage_)) T*(new T(std::forward<Value>(value)));
    }
    index_ = static_cast<uint8_t>(kIndexOf<T>);
  }

  // Reuses the held T (and its allocation) when there is one; otherwise replaces the held value.
  template <typename T, typename Value>
  void Assign(Value&& value) {
    if (Holds<T>() && Pointer<T>() != nullptr) {
      *Pointer<T>() = std::forward<Value>(value);
      return;
    }
    if constexpr (kStoredInline<T>) {
      T replacement(std::forward<Value>(value));
      Destroy();
      Construct<T>(std::move(replacement));
    } else {
      T* box = new T(std::forward<Value>(value));
      Destroy();
      ::new (static_cast<void*>(storage_)) T*(box);
      index_ = static_cast<uint8_t>(kIndexOf<T>);
    }
  }

  // Whether the alternative at each index is inline and trivially copyable: moving one is copying its bytes and
  // destroying it is nothing, which spares the dispatch for the common small kinds.
  static constexpr bool kTrivial[] = {(kStoredInline<Alternatives> && std::is_trivially_copyable_v<Alternatives>)...};
  // Copies a trivial alternative's bytes with its size known to the compiler, which spares a library call.
  template <typename T>
  static void CopyBytes(std::byte* to, const std::byte* from) {
    if constexpr (!std::is_empty_v<T>) std::memcpy(to, from, sizeof(T));
  }
  static constexpr void (*kCopyBytes[])(std::byte*, const std::byte*) = {&CopyBytes<Alternatives>...};

  // Moves the other's value in; an allocated value changes owner instead of moving.
  void TakeFrom(CompactVariant& other) noexcept {
    if (kTrivial[other.index_]) {
      kCopyBytes[other.index_](storage_, other.storage_);
      index_ = other.index_;
      return;
    }
    auto take = [&]<typename T>(T* value) {
      if constexpr (kStoredInline<T>) {
        Construct<T>(std::move(*value));
      } else {
        T** box = std::launder(reinterpret_cast<T**>(other.storage_));
        ::new (static_cast<void*>(storage_)) T*(std::exchange(*box, nullptr));
        index_ = other.index_;
      }
    };
    DispatchPointer(other, take);
  }

  // Leaves the storage without a value; the index is left for the caller to set.
  void Destroy() noexcept {
    if (kTrivial[index_]) return;
    auto destroy = []<typename T>(T* value) {
      if constexpr (kStoredInline<T>) {
        value->~T();
      } else {
        delete value;
      }
    };
    DispatchPointer(*this, destroy);
  }

  alignas(8) std::byte storage_[kInlineBytes];
  uint8_t index_ = 0;
};

}  // namespace model::detail
