// Converting transforms for the GPU and inverting 4 x 4 matrices by cofactors.
#include "render/Matrix4.h"

namespace render {

namespace {

float MatrixAt(const Matrix4& m, int row, int column) {
  return m[4 * column + row];
}

// The determinant of `m` without row `skip_row` and column `skip_column`.
float MatrixMinor(const Matrix4& m, int skip_row, int skip_column) {
  int rows[3];
  int columns[3];
  for (int i = 0, r = 0, c = 0; i < 4; ++i) {
    if (i != skip_row) rows[r++] = i;
    if (i != skip_column) columns[c++] = i;
  }
  const auto a = [&](int r, int c) { return MatrixAt(m, rows[r], columns[c]); };
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

}  // namespace

Matrix4 ToFloatMatrix(const cgmath::Affine3<double>& transform) {
  const auto column = [](const cgmath::Vector3<double>& v, float w) {
    return std::array<float, 4>{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), w};
  };
  const std::array<float, 4> columns[4] = {column(transform.XAxis(), 0), column(transform.YAxis(), 0),
                                           column(transform.ZAxis(), 0), column(transform.Translation(), 1)};
  Matrix4 m{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) m[4 * c + r] = columns[c][r];
  }
  return m;
}

Matrix4 InvertMatrix(const Matrix4& m) {
  float cofactors[4][4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) cofactors[r][c] = ((r + c) % 2 == 0 ? 1.0f : -1.0f) * MatrixMinor(m, r, c);
  }
  float determinant = 0;
  for (int c = 0; c < 4; ++c) determinant += MatrixAt(m, 0, c) * cofactors[0][c];
  // The inverse is the transposed cofactor matrix over the determinant: element (r, c) takes cofactor (c, r).
  Matrix4 inverse{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) inverse[4 * c + r] = cofactors[c][r] / determinant;
  }
  return inverse;
}

}  // namespace render
