// The sample weapon: a machine gun of boxes kept as games of this format
// keep their weapons, with a barrel and a muzzle flash hung at the gun's
// tags. The tags stand off the gun's axes and their axes are scaled, as
// real exporters write them; the meshes wind clockwise seen from outside,
// as the format's own models do.
#include "SampleData.h"
#include "SampleGeometry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sample {

namespace {

const std::string Folder = std::string("models/weapons2/") + SampleWeaponName + "/";

// Scales a tag's three axes by Factor, as exporters do.
TMD3TagPose Scaled(TMD3TagPose Tag, float Factor) {
  for (auto& Axis : Tag.Axis)
    for (float& C : Axis) C *= Factor;
  return Tag;
}

std::vector<TPose> Still(int) { return {TPose{}}; }

TMD3Layout GunModel() {
  TMD3Layout S;
  S.Name = Folder + SampleWeaponName + ".md3";
  // The grip leans back from the receiver, as a gun's grip does.
  auto Poses = [](int) {
    TPose Grip;
    Grip.Rot = AboutY(15);
    Grip.Pivot = {0, 0, 1};
    return std::vector<TPose>{TPose{}, Grip};
  };
  const std::vector<TBox> Gun = {
      {{-4, -1.2, 1}, {9, 1.2, 4}, 0},         // receiver
      {{-8, -0.9, 0.5}, {-4, 0.9, 3.5}, 0},    // stock
      {{-1.2, -0.9, -3}, {1.2, 0.9, 1}, 1},    // grip, at the hand
      {{5, -0.4, 4}, {7, 0.4, 5}, 0},          // sight
  };
  // The image is named with an extension it does not have (the file is a
  // JPEG), the magazine's with none at all (the file is a BMP, in another
  // case): both are found as skin images are.
  S.Meshes.push_back(BoxMesh("w_gun", Folder + SampleWeaponName + ".tga", Gun, 1, Poses, TWinding::Clockwise));
  S.Meshes.push_back(
      BoxMesh("w_mag", Folder + "Magazine", {{{3, -0.8, -3.5}, {5.5, 0.8, 1}, 0}}, 1, Poses, TWinding::Clockwise));
  TPose Barrel, Flash;
  Barrel.Rot = AboutX(30);
  Flash.Rot = AboutX(45) * AboutZ(-4);
  S.Tags.push_back({Scaled(Tag("tag_barrel", Barrel, {9, 0, 2.5}), 1.25f),
                    Scaled(Tag("tag_flash", Flash, {16.5, 0, 2.5}), 0.8f)});
  return S;
}

TMD3Layout BarrelModel() {
  TMD3Layout S;
  S.Name = Folder + SampleWeaponName + "_barrel.md3";
  const std::vector<TBox> Barrel = {{{0, -0.5, -0.5}, {7.5, 0.5, 0.5}, 0}, {{6.3, -0.8, -0.8}, {7.5, 0.8, 0.8}, 0}};
  S.Meshes.push_back(BoxMesh("w_barrel", Folder + "barrel.tga", Barrel, 1, Still, TWinding::Clockwise));
  return S;
}

// Two quads crossing along the x axis, the flame running from the muzzle
// (s = 0) to its tip (s = 1).
TMD3Layout FlashModel() {
  TMD3Layout S;
  S.Name = Folder + SampleWeaponName + "_flash.md3";
  TMD3MeshLayout M;
  M.Name = "w_flash";
  M.Shaders = {Folder + "flash.tga"};
  M.NumFrames = 1;
  const double Length = 6, Half = 3;
  for (int Plane = 0; Plane < 2; ++Plane) {
    const auto Base = static_cast<std::int32_t>(M.TexCoords.size());
    const TVec Across = Plane == 0 ? TVec{0, 1, 0} : TVec{0, 0, 1};
    const TVec Normal = Plane == 0 ? TVec{0, 0, 1} : TVec{0, -1, 0};
    const auto Packed = PackNormal(Normal.X, Normal.Y, Normal.Z);
    for (auto [X, A] : {std::pair{0.0, -Half}, std::pair{Length, -Half}, std::pair{Length, Half}, std::pair{0.0, Half}}) {
      const TVec P{X, Across.Y * A, Across.Z * A};
      M.Vertices.push_back({static_cast<std::int16_t>(std::lround(P.X * 64)),
                            static_cast<std::int16_t>(std::lround(P.Y * 64)),
                            static_cast<std::int16_t>(std::lround(P.Z * 64)), {Packed[0], Packed[1]}});
      M.TexCoords.push_back({float(X / Length), float((A + Half) / (2 * Half))});
    }
    M.Triangles.push_back({Base, Base + 2, Base + 1});
    M.Triangles.push_back({Base, Base + 3, Base + 2});
  }
  M.NumVerts = static_cast<int>(M.TexCoords.size());
  S.Meshes.push_back(M);
  return S;
}

// The first-person view's model: its tag only. The program never reads it.
TMD3Layout HandModel() {
  TMD3Layout S;
  S.Name = Folder + SampleWeaponName + "_hand.md3";
  S.Tags.push_back({Tag("tag_weapon", TPose{}, {0, 0, 0})});
  return S;
}

// A flame, brightest and widest at the muzzle, fading out toward its tip
// and its edges; the colour goes with the alpha, so that added onto the
// scene its dark rim adds nothing.
TBytes FlashImage() {
  constexpr int Side = 64;
  TPicture P{Side, Side, TBytes(std::size_t(Side) * Side * 3)};
  TBytes Alpha(std::size_t(Side) * Side);
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) {
      const double S = (X + 0.5) / Side, Across = std::abs((Y + 0.5) / Side - 0.5) * 2;
      const double Width = 0.15 + 0.85 * std::pow(1 - S, 0.7);
      const double V = std::clamp(1 - Across / Width, 0.0, 1.0) * std::pow(1 - S, 0.5);
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = C8(255 * std::sqrt(V));
      Px[1] = C8((150 + 105 * V) * V);
      Px[2] = C8(255 * V * V * V);
      Alpha[std::size_t(Y) * Side + X] = C8(255 * std::min(1.0, 1.5 * V));
    }
  return EncodeTGA(P, &Alpha);
}

TBytes Text(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

}  // namespace

TSampleWeapon SampleWeapon() { return {GunModel(), BarrelModel(), FlashModel(), HandModel()}; }

std::vector<std::pair<std::string, TBytes>> SampleWeaponFiles() {
  const TSampleWeapon W = SampleWeapon();
  const std::string Name = SampleWeaponName;
  return {
      {Folder + Name + ".md3", EncodeMD3(W.Gun)},
      {Folder + Name + "_barrel.md3", EncodeMD3(W.Barrel)},
      {Folder + Name + "_flash.md3", EncodeMD3(W.Flash)},
      {Folder + Name + "_hand.md3", EncodeMD3(W.Hand)},
      {Folder + Name + ".jpg", EncodeJPEG(Plating(58, 62, 70, 150, 112, 40))},
      {Folder + "magazine.bmp", EncodeBMP(Plating(96, 72, 44, 60, 44, 28))},
      {Folder + "barrel.tga", EncodeTGA(Plating(34, 34, 38, 70, 70, 76))},
      {Folder + "flash.tga", FlashImage()},
      {"scripts/" + Name + ".shader",
       Text("// The sample machine gun's muzzle flash: added onto what lies behind it,\r\n"
            "// seen from both sides.\r\n"
            "models/weapons2/" + Name + "/flash\r\n"
            "{\r\n"
            "\tcull disable\r\n"
            "\t{\r\n"
            "\t\tmap models/weapons2/" + Name + "/flash.tga\r\n"
            "\t\tblendFunc add\r\n"
            "\t}\r\n"
            "}\r\n")},
  };
}

void WriteSampleWeapon(const std::string& Root) {
  for (const auto& [Path, Bytes] : SampleWeaponFiles()) {
    const std::filesystem::path File = std::filesystem::path(Root) / Path;
    std::filesystem::create_directories(File.parent_path());
    WriteFile(File.string(), Bytes);
  }
}

}  // namespace sample
