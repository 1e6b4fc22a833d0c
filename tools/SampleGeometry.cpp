/*
 * Supplies the maths and builders for box models. Rotations are matrices, and poses built on them
 * carry box corners and tags into each frame. The mesh builder lays out corners, texture
 * coordinates and triangles once, then writes a full set of posed vertices per frame. A separate
 * painter makes metal plating from a hashed grain and a clamping helper.
 */
#include "SampleGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

constexpr double Pi = std::numbers::pi;

}  // namespace

TVec operator+(TVec A, TVec B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
TVec operator-(TVec A, TVec B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }

// Weights the columns by the vector's components, so C[0], C[1] and C[2] are where the x, y and z
// axes land.
TVec TRot::operator*(TVec V) const {
  return {C[0].X * V.X + C[1].X * V.Y + C[2].X * V.Z, C[0].Y * V.X + C[1].Y * V.Y + C[2].Y * V.Z,
          C[0].Z * V.X + C[1].Z * V.Y + C[2].Z * V.Z};
}
// Turns each column of B, so the product applies B first and this rotation second.
TRot TRot::operator*(const TRot& B) const {
  TRot R;
  for (int I = 0; I < 3; ++I) R.C[I] = *this * B.C[I];
  return R;
}
TRot AboutX(double Deg) {
  const double A = Deg * Pi / 180, C = std::cos(A), S = std::sin(A);
  TRot R;
  R.C[1] = {0, C, S};
  R.C[2] = {0, -S, C};
  return R;
}
// AboutY(90) takes +x to -z and +z to +x; C[1] keeps its default because the y axis stays put.
TRot AboutY(double Deg) {
  const double A = Deg * Pi / 180, C = std::cos(A), S = std::sin(A);
  TRot R;
  R.C[0] = {C, 0, -S};
  R.C[2] = {S, 0, C};
  return R;
}
TRot AboutZ(double Deg) {
  const double A = Deg * Pi / 180, C = std::cos(A), S = std::sin(A);
  TRot R;
  R.C[0] = {C, S, 0};
  R.C[1] = {-S, C, 0};
  return R;
}

TMD3MeshLayout BoxMesh(const std::string& Name, const std::string& Shader, const std::vector<TBox>& Boxes,
                       int Frames, const std::function<std::vector<TPose>(int)>& Poses, TWinding Winding) {
  TMD3MeshLayout M;
  M.Name = Name;
  M.Shaders = {Shader};
  M.NumFrames = Frames;
  struct TCorner {
    TVec P, N;
    int Part;
  };
  std::vector<TCorner> Corners;
  for (const TBox& B : Boxes) {
    // Six faces, four corners each, counter-clockwise seen from outside.
    const TVec L = B.Min, H = B.Max;
    const TVec Faces[6][4] = {
        {{H.X, L.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, H.Y, H.Z}, {H.X, L.Y, H.Z}},  // +x (front)
        {{L.X, H.Y, L.Z}, {L.X, L.Y, L.Z}, {L.X, L.Y, H.Z}, {L.X, H.Y, H.Z}},  // -x
        {{H.X, H.Y, L.Z}, {L.X, H.Y, L.Z}, {L.X, H.Y, H.Z}, {H.X, H.Y, H.Z}},  // +y
        {{L.X, L.Y, L.Z}, {H.X, L.Y, L.Z}, {H.X, L.Y, H.Z}, {L.X, L.Y, H.Z}},  // -y
        {{L.X, L.Y, H.Z}, {H.X, L.Y, H.Z}, {H.X, H.Y, H.Z}, {L.X, H.Y, H.Z}},  // +z
        {{L.X, H.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, L.Y, L.Z}, {L.X, L.Y, L.Z}},  // -z
    };
    const TVec Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int F = 0; F < 6; ++F) {
      // Faces share no corners, so each keeps its own flat normal and the whole image. A box adds
      // 24 vertices and 12 triangles; the first box's second face has Base 4 and,
      // counter-clockwise, triangles 4, 5, 6 and 4, 6, 7.
      const auto Base = static_cast<std::int32_t>(Corners.size());
      for (int C = 0; C < 4; ++C) Corners.push_back({Faces[F][C], Normals[F], B.Part});
      // t runs down the image: t = 0 is its top row.
      M.TexCoords.insert(M.TexCoords.end(), {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}});
      if (Winding == TWinding::CounterClockwise) {
        M.Triangles.push_back({Base, Base + 1, Base + 2});
        M.Triangles.push_back({Base, Base + 2, Base + 3});
      } else {
        M.Triangles.push_back({Base, Base + 2, Base + 1});
        M.Triangles.push_back({Base, Base + 3, Base + 2});
      }
    }
  }
  M.NumVerts = static_cast<int>(Corners.size());
  for (int F = 0; F < Frames; ++F) {
    // Vertices are laid down frame after frame in the same corner order, so one triangle list
    // serves every frame. Poses must return an entry for each Part the boxes name.
    const std::vector<TPose> P = Poses(F);
    for (const TCorner& C : Corners) {
      const TVec Q = P[C.Part].Apply(C.P), N = P[C.Part].Turn(C.N);
      const auto Packed = PackNormal(N.X, N.Y, N.Z);
      // Positions are stored in 1/64 units, so 7.5 becomes 480; 16 bits hold -512 to just under
      // 512.
      M.Vertices.push_back({static_cast<std::int16_t>(std::lround(Q.X * 64)),
                            static_cast<std::int16_t>(std::lround(Q.Y * 64)),
                            static_cast<std::int16_t>(std::lround(Q.Z * 64)), {Packed[0], Packed[1]}});
    }
  }
  return M;
}

// The point goes through the whole pose, while the axes take only its rotation, so Pivot and Move
// affect the origin alone.
TMD3TagPose Tag(const std::string& Name, const TPose& Pose, TVec At) {
  TMD3TagPose T;
  T.Name = Name;
  const TVec O = Pose.Apply(At);
  T.Origin[0] = float(O.X), T.Origin[1] = float(O.Y), T.Origin[2] = float(O.Z);
  for (int I = 0; I < 3; ++I) {
    T.Axis[I][0] = float(Pose.Rot.C[I].X);
    T.Axis[I][1] = float(Pose.Rot.C[I].Y);
    T.Axis[I][2] = float(Pose.Rot.C[I].Z);
  }
  return T;
}

double Grain(int X, int Y, unsigned Seed) {
  unsigned H = unsigned(X) * 2654435761u ^ (unsigned(Y) * 2246822519u + Seed);
  H ^= H >> 15;
  H *= 2246822519u;
  return ((H ^ (H >> 13)) & 0xFF) / 255.0 - 0.5;
}

std::uint8_t C8(double V) { return static_cast<std::uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }

// A panel of metal plates in a base colour, with rivets and a stripe.
TPicture Plating(double R, double G, double B, double SR, double SG, double SB) {
  TPicture P{128, 128, TBytes(128 * 128 * 3)};
  for (int Y = 0; Y < 128; ++Y)
    for (int X = 0; X < 128; ++X) {
      const bool Seam = X % 64 < 3 || Y % 64 < 3;
      // Centred at (8, 8) of each 64-pixel plate: an offset of (2, 1) gives 5 and is inside, (2,
      // 2) gives 8 and is not.
      const bool Rivet = (X % 64 - 8) * (X % 64 - 8) + (Y % 64 - 8) * (Y % 64 - 8) < 6;
      const bool Stripe = Y > 52 && Y < 76;
      const double N = 16 * Grain(X, Y, 9);
      double r = Stripe ? SR : R, g = Stripe ? SG : G, b = Stripe ? SB : B;
      if (Seam) r *= 0.45, g *= 0.45, b *= 0.45;
      // Comes after the stripe's colour is chosen, so the rivets at rows 70 to 74 stay bright
      // inside it.
      if (Rivet) r = g = b = 225;
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = C8(r + N), Px[1] = C8(g + N), Px[2] = C8(b + N);
    }
  return P;
}

}  // namespace sample
