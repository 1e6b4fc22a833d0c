// The game-look tests' shared helpers (GameLookTestSupport.h): the fixture player's boxes and tags, its pictures and
// pack, the reference rendering's frame, frames compared, the colour at a box's centre.
#include "GameLookTestSupport.h"

#include "GameLookReference.h"
#include "SampleWriters.h"
#include "TestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gamelooktest {

// ---------------------------------------------------------------- the fixture player

// Boxes stand in eight columns across each part, in the part's y (the
// room's x), at the part's height 12; the parts hang on tags 26 units up,
// the torso turned 20 degrees and the head -25 degrees about the vertical.
constexpr double ColumnY[8] = {-70, -50, -30, -10, 10, 30, 50, 70};
constexpr double BoxZ = 12;
constexpr double TagTurn[2] = {20, -25};

sample::TMD3MeshLayout Box(const std::string& Name, double Y, double Half) {
  sample::TMD3MeshLayout M;
  M.Name = Name;
  M.NumFrames = 1;
  const TV L{-Half, Y - Half, BoxZ - Half}, H{Half, Y + Half, BoxZ + Half};
  // Each face's corners counter-clockwise seen from outside; the triangles
  // take them the other way round.
  const TV Faces[6][4] = {
      {{H.X, L.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, H.Y, H.Z}, {H.X, L.Y, H.Z}},
      {{L.X, H.Y, L.Z}, {L.X, L.Y, L.Z}, {L.X, L.Y, H.Z}, {L.X, H.Y, H.Z}},
      {{H.X, H.Y, L.Z}, {L.X, H.Y, L.Z}, {L.X, H.Y, H.Z}, {H.X, H.Y, H.Z}},
      {{L.X, L.Y, L.Z}, {H.X, L.Y, L.Z}, {H.X, L.Y, H.Z}, {L.X, L.Y, H.Z}},
      {{L.X, L.Y, H.Z}, {H.X, L.Y, H.Z}, {H.X, H.Y, H.Z}, {L.X, H.Y, H.Z}},
      {{L.X, H.Y, L.Z}, {H.X, H.Y, L.Z}, {H.X, L.Y, L.Z}, {L.X, L.Y, L.Z}},
  };
  const TV Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int F = 0; F < 6; ++F) {
    const auto Base = static_cast<std::int32_t>(4 * F);
    const auto Packed = sample::PackNormal(Normals[F].X, Normals[F].Y, Normals[F].Z);
    for (int C = 0; C < 4; ++C) {
      const TV& P = Faces[F][C];
      M.Vertices.push_back({static_cast<std::int16_t>(std::lround(P.X * 64)),
                            static_cast<std::int16_t>(std::lround(P.Y * 64)),
                            static_cast<std::int16_t>(std::lround(P.Z * 64)), {Packed[0], Packed[1]}});
    }
    M.TexCoords.insert(M.TexCoords.end(), {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}});
    M.Triangles.push_back({Base, Base + 2, Base + 1});
    M.Triangles.push_back({Base, Base + 3, Base + 2});
  }
  M.NumVerts = 24;
  return M;
}

sample::TMD3TagPose TurnedTag(const std::string& Name, double Degrees) {
  sample::TMD3TagPose T;
  T.Name = Name;
  T.Origin[2] = 26;
  const float C = static_cast<float>(std::cos(Degrees * Pi / 180)), S = static_cast<float>(std::sin(Degrees * Pi / 180));
  T.Axis[0][0] = C, T.Axis[0][1] = S, T.Axis[0][2] = 0;
  T.Axis[1][0] = -S, T.Axis[1][1] = C, T.Axis[1][2] = 0;
  return T;
}

// The scripts beside the cases': an earlier definition of the glow (read
// first: "early" before "fix" in lower case, though "Fix" sorts before
// "early" in byte order), and a script that ends in a shader never closed.
const char* EarlyScript = "models/players/fix/GLOW { { map models/players/fix/anim1.tga } }\n";
const char* BrokenScript = R"(/* the shader before the broken one stays */
models/players/fix/late
{
	{
		map "models/players/fix/anim3.bmp"
		rgbGen lightingDiffuse
	}
}
models/players/fix/unclosed
{
	{
		map models/players/fix/glow.tga
	}
)";

// ---------------------------------------------------------------- the fixture's pictures

sample::TPicture Pattern(int W, int H, const std::function<std::array<int, 3>(int, int)>& Colour) {
  sample::TPicture P{W, H, TBytes(std::size_t(W) * H * 3)};
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const auto C = Colour(X, Y);
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = std::uint8_t(C[0]), Px[1] = std::uint8_t(C[1]), Px[2] = std::uint8_t(C[2]);
    }
  return P;
}

TBytes Alpha(int W, int H, const std::function<int(int, int)>& Of) {
  TBytes A(std::size_t(W) * H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) A[std::size_t(Y) * W + X] = std::uint8_t(Of(X, Y));
  return A;
}

std::map<std::string, TBytes> Pictures() {
  std::map<std::string, TBytes> P;
  // Stripes, with a paint mask in the alpha: its left half 0.
  const TBytes PaintMask = Alpha(16, 16, [](int X, int) { return X < 8 ? 0 : 255; });
  P["paint.tga"] = sample::EncodeTGA(Pattern(16, 16, [](int X, int) {
                                       return X % 4 < 2 ? std::array{230, 60, 40} : std::array{240, 210, 60};
                                     }),
                                     &PaintMask);
  // Cells of two colours, the four quarters of alpha 0, 90, 170 and 255.
  const TBytes CheckerAlpha = Alpha(16, 16, [](int X, int Y) { return (X < 8 ? 0 : 1) + (Y < 8 ? 0 : 2); });
  TBytes QuarterAlpha(CheckerAlpha.size());
  for (std::size_t I = 0; I < QuarterAlpha.size(); ++I) QuarterAlpha[I] = std::array{0, 90, 170, 255}[CheckerAlpha[I]];
  P["checker.tga"] = sample::EncodeTGA(
      Pattern(16, 16, [](int X, int Y) { return (X / 4 + Y / 4) % 2 ? std::array{220, 60, 60} : std::array{60, 70, 220}; }),
      &QuarterAlpha);
  P["glow.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int Y) {
    const int D = std::abs(2 * X - 7) + std::abs(2 * Y - 7);
    return std::array{255 - 12 * D, 200 - 10 * D, 40 + 5 * D};
  }));
  // Texels of two colours by turns, far finer than the box shows them:
  // without mipmaps they alias.
  P["fine.tga"] = sample::EncodeTGA(
      Pattern(64, 64, [](int X, int Y) { return (X + Y) % 2 ? std::array{250, 250, 250} : std::array{10, 10, 10}; }));
  P["env.bmp"] = sample::EncodeBMP(Pattern(16, 16, [](int X, int Y) { return std::array{X * 16, Y * 16, 128}; }));
  P["anim1.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int) { return std::array{200, 40 + 20 * X, 40}; }));
  P["anim2.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int, int Y) { return std::array{40, 200, 40 + 20 * Y}; }));
  P["anim3.bmp"] = sample::EncodeBMP(Pattern(8, 8, [](int X, int Y) { return std::array{40, 40 + 10 * X, 200 - 10 * Y}; }));
  // A frame of another colour and some clear texels: shows the clamping.
  const TBytes ClampAlpha = Alpha(8, 8, [](int X, int Y) { return (X + Y) % 5 == 0 ? 0 : 255; });
  P["clamp.tga"] = sample::EncodeTGA(Pattern(8, 8, [](int X, int Y) {
                                       const bool Edge = X == 0 || Y == 0 || X == 7 || Y == 7;
                                       return Edge ? std::array{250, 250, 250} : std::array{30, 160, 90};
                                     }),
                                     &ClampAlpha);
  return P;
}

// ---------------------------------------------------------------- the fixture pack

TFixture MakeFixture() {
  TFixture F;
  for (int P = 0; P < 3; ++P) F.Parts[P].NumFrames = 1;
  for (const TCase& Case : F.Cases) F.Parts[Case.Part].Meshes.push_back(Box(Case.Mesh, ColumnY[Case.Column], Case.Half));
  F.Parts[0].Tags = {{TurnedTag("tag_torso", TagTurn[0])}};
  F.Parts[1].Tags = {{TurnedTag("tag_head", TagTurn[1])}};
  return F;
}

TBytes FixturePack(const TFixture& F) {
  const std::string Dir = "models/players/fix/";
  std::vector<sample::TZipEntry> Entries;
  const char* Names[3] = {"lower", "upper", "head"};
  std::string Skins[3], Script;
  for (const TCase& Case : F.Cases) {
    if (!Case.SkinPath.empty()) Skins[Case.Part] += Case.Mesh + "," + Case.SkinPath + "\r\n";
    if (!Case.Script.empty()) Script += Case.Script + "\n\n";
  }
  for (int P = 0; P < 3; ++P) {
    Entries.push_back({Dir + Names[P] + ".md3", sample::EncodeMD3(F.Parts[P])});
    Entries.push_back({Dir + Names[P] + "_default.skin", Bytes("tag_x,\r\n" + Skins[P])});
  }
  for (const auto& [Name, Bytes] : F.Images) Entries.push_back({Dir + Name, Bytes});
  Entries.push_back({"scripts/Fix.shader", Bytes(Script)});
  Entries.push_back({"scripts/early.shader", Bytes(EarlyScript)});
  Entries.push_back({"scripts/zz_broken.shader", Bytes(BrokenScript)});
  return sample::EncodeZip(Entries);
}

// ---------------------------------------------------------------- the reference rendering

// The fixture's meshes as the reference draws them: each part below the
// legs hangs on the tags of the parts above it, as the file holds them.
std::vector<TRefMesh> ReferenceMeshes(const TFixture& F) {
  std::vector<std::array<GLfloat, 16>> Tags[3];
  for (int P = 1; P < 3; ++P) {
    const sample::TMD3TagPose& T = F.Parts[P - 1].Tags[0][0];
    Tags[P] = Tags[P - 1];
    Tags[P].push_back({T.Axis[0][0], T.Axis[0][1], T.Axis[0][2], 0, T.Axis[1][0], T.Axis[1][1], T.Axis[1][2], 0,
                       T.Axis[2][0], T.Axis[2][1], T.Axis[2][2], 0, T.Origin[0], T.Origin[1], T.Origin[2], 1});
  }
  std::vector<TRefMesh> Meshes;
  for (const TCase& Case : F.Cases)
    Meshes.push_back({Box(Case.Mesh, ColumnY[Case.Column], Case.Half), Tags[Case.Part], Case.Sort, Case.Cull,
                      Case.Stages});
  return Meshes;
}

TFrame ReferenceFrame(const TFixture& F, TRefTextures& Textures, double Time) {
  TScene& S = Scene();
  const std::vector<TRefMesh> Meshes = ReferenceMeshes(F);
  TFrame Out;
  Out.Width = Form1->ClientWidth();
  Out.Height = Form1->ClientHeight();
  BeginMirrorFrame(S.SceneRotation.y, S.Wireframe);
  const TV Eye = EyeOfCamera(S.SceneRotation.y);
  const TRot Turn = PlayerTurn(S.ModelYaw);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlacePlayer(S.ModelPos.x, 2.25f, -S.ModelPos.z, -0.1f, S.ModelYaw);
  ReferencePlayer(Meshes, Textures, Time, true, {S.ModelPos.x, 2.25f, S.ModelPos.z}, Turn, {Eye.X, Eye.Y, -Eye.Z});
  glPopMatrix();
  glPushMatrix();
  glScalef(1, 1, -1);
  if (S.ShowRoom) DrawRoom(S);
  glPopMatrix();
  glDisable(GL_CLIP_PLANE0);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 0.45f);
  S.MirrorTexture->Bind();
  MirrorQuad();
  glDisable(GL_BLEND);
  if (S.ShowRoom) DrawRoom(S);
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  PlacePlayer(S.ModelPos.x, 2.35f, S.ModelPos.z, 0.1f, S.ModelYaw);
  ReferencePlayer(Meshes, Textures, Time, false, {S.ModelPos.x, 2.35f, S.ModelPos.z}, Turn, Eye);
  glPopMatrix();
  Out.Colour = ReadFramebuffer(Out.Width, Out.Height);
  return Out;
}

TDifference Compare(const TFrame& A, const TFrame& B) {
  TDifference D;
  for (int Y = 0; Y < A.Height; ++Y)
    for (int X = 0; X < A.Width; ++X) {
      const TRGBA &P = A.At(X, Y), &Q = B.At(X, Y);
      const bool Near = std::abs(P.r - Q.r) <= 1 && std::abs(P.g - Q.g) <= 1 && std::abs(P.b - Q.b) <= 1 &&
                        std::abs(P.a - Q.a) <= 1;
      if (Near) continue;
      if (D.Count++ == 0) D.X = X, D.Y = Y, D.A = P, D.B = Q;
    }
  return D;
}

TRGBA CentreOf(int Part) {
  const TFrame Frame = DrawFrame();
  // Part p's box centre in the room: the player stands at (x, 2.35, z), its
  // boxes at height 12 + 26 p, the nearest face 1 unit before it.
  const TScreenPoint P = Project(Scene().ModelPos.x, 2.35 + 0.1 * (12 + 26 * Part), Scene().ModelPos.z + 1.0);
  return Frame.At(int(P.X), int(P.Y));
}

}  // namespace gamelooktest
