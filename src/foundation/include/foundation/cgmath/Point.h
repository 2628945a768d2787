// Points and vectors: plain value types with the small inline arithmetic every subsystem shares.
#pragma once

#include <cmath>
#include <type_traits>

namespace cgmath {

template <typename T>
struct Point2 {
  T x{};
  T y{};
  friend bool operator==(const Point2&, const Point2&) = default;
};

template <typename T>
struct Vector3 {
  T x{};
  T y{};
  T z{};
  friend bool operator==(const Vector3&, const Vector3&) = default;

  Vector3& operator+=(const Vector3& v) { return *this = {x + v.x, y + v.y, z + v.z}; }
  Vector3& operator-=(const Vector3& v) { return *this = {x - v.x, y - v.y, z - v.z}; }
  Vector3& operator*=(T s) { return *this = {x * s, y * s, z * s}; }
  Vector3& operator/=(T s) { return *this = {x / s, y / s, z / s}; }
};

template <typename T>
struct Point3 {
  T x{};
  T y{};
  T z{};
  friend bool operator==(const Point3&, const Point3&) = default;

  Point3& operator+=(const Vector3<T>& v) { return *this = {x + v.x, y + v.y, z + v.z}; }
  Point3& operator-=(const Vector3<T>& v) { return *this = {x - v.x, y - v.y, z - v.z}; }
};

// One line per operator keeps this table readable.
// clang-format off

// Scalars do not take part in deduction, so `v * 2` works without a cast.
template <typename T> Point2<T> operator+(Point2<T> a, Point2<T> b) { return {a.x + b.x, a.y + b.y}; }
template <typename T> Point2<T> operator-(Point2<T> a, Point2<T> b) { return {a.x - b.x, a.y - b.y}; }
template <typename T> Point2<T> operator*(Point2<T> a, std::type_identity_t<T> s) { return {a.x * s, a.y * s}; }

template <typename T> Vector3<T> operator+(Vector3<T> a, const Vector3<T>& b) { return a += b; }
template <typename T> Vector3<T> operator-(Vector3<T> a, const Vector3<T>& b) { return a -= b; }
template <typename T> Vector3<T> operator-(const Vector3<T>& v) { return {-v.x, -v.y, -v.z}; }
template <typename T> Vector3<T> operator*(Vector3<T> v, std::type_identity_t<T> s) { return v *= s; }
template <typename T> Vector3<T> operator*(std::type_identity_t<T> s, Vector3<T> v) { return v *= s; }
template <typename T> Vector3<T> operator/(Vector3<T> v, std::type_identity_t<T> s) { return v /= s; }

template <typename T> Point3<T> operator+(Point3<T> p, const Vector3<T>& v) { return p += v; }
template <typename T> Point3<T> operator-(Point3<T> p, const Vector3<T>& v) { return p -= v; }
template <typename T> Vector3<T> operator-(const Point3<T>& a, const Point3<T>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <typename T> T Dot(const Vector3<T>& a, const Vector3<T>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template <typename T> Vector3<T> Cross(const Vector3<T>& a, const Vector3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename T> T LengthSquared(const Vector3<T>& v) { return Dot(v, v); }
template <typename T> T Length(const Vector3<T>& v) { return std::sqrt(Dot(v, v)); }
// Not finite for the zero vector.
template <typename T> Vector3<T> Normalized(const Vector3<T>& v) { return v / Length(v); }
template <typename T> T Distance(const Point3<T>& a, const Point3<T>& b) { return Length(a - b); }

// The vector as a point: the origin displaced by v.
template <typename T> Point3<T> AsPoint(const Vector3<T>& v) { return {v.x, v.y, v.z}; }
// The point as a vector: its displacement from the origin.
template <typename T> Vector3<T> AsVector(const Point3<T>& p) { return {p.x, p.y, p.z}; }

template <typename T> bool IsFinite(const Point3<T>& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
template <typename T> bool IsFinite(const Vector3<T>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// clang-format on

}  // namespace cgmath
