/*
 * Plain double arithmetic on the matrices, with no GL call. Each function returns a new value and
 * leaves the caller's matrices alone, so calls can be nested. In a product the right-hand matrix
 * acts first: for affine matrices, Point(Multiply(A, B), P) equals Point(A, Point(B, P)) up to
 * rounding.
 */
#include "LookMatrix.h"

#include <cmath>
#include <cstddef>

TMatrix Multiply(const TMatrix& A, const TMatrix& B) {
  TMatrix C{};
  for (int Col = 0; Col < 4; ++Col)
    for (int Row = 0; Row < 4; ++Row) {
      double Sum = 0;
      for (int K = 0; K < 4; ++K) Sum += A[std::size_t(4 * K + Row)] * B[std::size_t(4 * Col + K)];
      C[std::size_t(4 * Col + Row)] = Sum;
    }
  return C;
}

TMatrix AffineInverse(const TMatrix& M) {
  const double A = M[0], B = M[4], C = M[8], D = M[1], E = M[5], F = M[9], G = M[2], H = M[6], I = M[10];
  const double Co0 = E * I - F * H, Co1 = F * G - D * I, Co2 = D * H - E * G;
  const double Det = A * Co0 + B * Co1 + C * Co2;
  // The negated comparison catches a NaN determinant as well as zero.
  if (!(std::abs(Det) > 0) || !std::isfinite(Det)) return Identity;
  TMatrix R = Identity;
  R[0] = Co0 / Det, R[4] = (C * H - B * I) / Det, R[8] = (B * F - C * E) / Det;
  R[1] = Co1 / Det, R[5] = (A * I - C * G) / Det, R[9] = (C * D - A * F) / Det;
  R[2] = Co2 / Det, R[6] = (B * G - A * H) / Det, R[10] = (A * E - B * D) / Det;
  // Minus the inverted linear part times M's translation: scale 2 with shift 6 along x gives R[0]
  // = 0.5 and R[12] = -3.
  for (int Row = 0; Row < 3; ++Row)
    R[std::size_t(12 + Row)] = -(R[std::size_t(Row)] * M[12] + R[std::size_t(4 + Row)] * M[13] +
                                 R[std::size_t(8 + Row)] * M[14]);
  return R;
}

TVec3 Point(const TMatrix& M, const TVec3& P) {
  return {M[0] * P.X + M[4] * P.Y + M[8] * P.Z + M[12], M[1] * P.X + M[5] * P.Y + M[9] * P.Z + M[13],
          M[2] * P.X + M[6] * P.Y + M[10] * P.Z + M[14]};
}

TVec3 Turned(const TMatrix& M, const TVec3& V) {
  return {M[0] * V.X + M[4] * V.Y + M[8] * V.Z, M[1] * V.X + M[5] * V.Y + M[9] * V.Z,
          M[2] * V.X + M[6] * V.Y + M[10] * V.Z};
}

// Undoes Turned only for a pure rotation; with a uniform scale s the round trip yields s * s * V.
TVec3 TurnedBack(const TMatrix& M, const TVec3& V) {
  return {M[0] * V.X + M[1] * V.Y + M[2] * V.Z, M[4] * V.X + M[5] * V.Y + M[6] * V.Z,
          M[8] * V.X + M[9] * V.Y + M[10] * V.Z};
}

TMatrix Unflipped(TMatrix M) {
  // Negates row 2, the translation's z at [14] included.
  for (int Col = 0; Col < 4; ++Col) M[std::size_t(4 * Col + 2)] = -M[std::size_t(4 * Col + 2)];
  return M;
}

TMatrix OfFloats(const std::array<GLfloat, 16>& M) {
  TMatrix D{};
  for (std::size_t I = 0; I < 16; ++I) D[I] = M[I];
  return D;
}
