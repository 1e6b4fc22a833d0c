// The matrices of the game look's drawing: column-major 4 x 4 as GL keeps
// them (row R, column C at [4 C + R]), in double precision, and what the
// drawing does with them: products, the inverse of a placement, points and
// directions moved by them, and the mirror's flip undone.
#pragma once

#include "OpenGL12.h"
#include "ShaderEval.h"

#include <array>

using TMatrix = std::array<double, 16>;

inline constexpr TMatrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TMatrix Multiply(const TMatrix& A, const TMatrix& B);
// The inverse of an affine matrix (last row 0 0 0 1); the identity for one
// that has none.
TMatrix AffineInverse(const TMatrix& M);
// A point moved by the matrix, and a direction turned by its linear part.
TVec3 Point(const TMatrix& M, const TVec3& P);
TVec3 Turned(const TMatrix& M, const TVec3& V);
// Turned back: by the transpose of the matrix's linear part.
TVec3 TurnedBack(const TMatrix& M, const TVec3& V);
// The mirror's flip, z negated.
TMatrix Unflipped(TMatrix M);
// A matrix of GL's floats in double.
TMatrix OfFloats(const std::array<GLfloat, 16>& M);
