// The sample player: a small robot of boxes in three parts, with tags that
// move with its animations, skins, skin images and an animation table laid
// out as real players of the format lay them out.
#include "SampleData.h"
#include "SampleGeometry.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

namespace sample {

namespace {

constexpr double Pi = std::numbers::pi;

// The frame layout: rows 0 to 5 (both parts) first, then the torso's rows,
// then the legs' rows; the file numbers the legs' rows after the torso's,
// and the loader's legs shift brings them back to follow the deaths.
struct TRow {
  int First, Count, Looping, FPS;
  const char* Name;
};
const TRow Rows[25] = {
    {0, 10, 0, 20, "BOTH_DEATH1"},    {9, 1, 0, 20, "BOTH_DEAD1"},      {10, 10, 0, 20, "BOTH_DEATH2"},
    {19, 1, 0, 20, "BOTH_DEAD2"},     {20, 10, 0, 20, "BOTH_DEATH3"},   {29, 1, 0, 20, "BOTH_DEAD3"},
    {30, 10, 0, 15, "TORSO_GESTURE"}, {40, 6, 0, 15, "TORSO_ATTACK"},   {46, 6, 0, 15, "TORSO_ATTACK2"},
    {52, 5, 0, 15, "TORSO_DROP"},     {57, 4, 0, 15, "TORSO_RAISE"},    {61, 16, 16, 10, "TORSO_STAND"},
    {77, 16, 16, 10, "TORSO_STAND2"}, {93, 8, 8, 15, "LEGS_WALKCR"},    {101, 8, 8, 15, "LEGS_WALK"},
    {109, 8, 8, 18, "LEGS_RUN"},      {117, 8, 8, 18, "LEGS_BACK"},     {125, 8, 8, 12, "LEGS_SWIM"},
    {133, 6, 0, 15, "LEGS_JUMP"},     {139, 4, 0, 15, "LEGS_LAND"},     {143, 6, 0, 15, "LEGS_JUMPB"},
    {149, 4, 0, 15, "LEGS_LANDB"},    {153, 16, 16, 10, "LEGS_IDLE"},   {169, 8, 8, 10, "LEGS_IDLECR"},
    {177, 6, 6, 15, "LEGS_TURN"},
};
constexpr int TorsoFrames = 93;
constexpr int LegsShift = 93 - 30;
constexpr int LegsFrames = 183 - LegsShift;

// Which row a frame of a part belongs to, and how far into it (0 to 1).
struct TPhase {
  int Row;
  double T;
};
TPhase PhaseOf(int Frame, bool Legs) {
  for (int R = 0; R < 25; ++R) {
    if (R >= 6 && R <= 12 && Legs) continue;
    if (R >= 13 && !Legs) continue;
    const int First = Rows[R].First - (R >= 13 ? LegsShift : 0);
    if (Frame >= First && Frame < First + Rows[R].Count)
      return {R, Rows[R].Count > 1 ? double(Frame - First) / Rows[R].Count : 0.0};
  }
  return {22, 0};
}

// Parts of the legs: 0 pelvis and the whole, 1 left leg, 2 right leg.
std::vector<TPose> LegsPoses(int Frame) {
  const TPhase P = PhaseOf(Frame, true);
  const double Wave = std::sin(2 * Pi * P.T);
  TPose Root, Left, Right;
  Root.Pivot = {0, 0, -24};  // the feet
  double Swing = 0, Bob = 0, Crouch = 0;
  switch (P.Row) {
    case 0: case 2: case 4: Root.Rot = AboutY(-90 * P.T); break;  // falling backwards
    case 1: case 3: case 5: Root.Rot = AboutY(-90); break;
    case 13: case 14: Swing = 22 * Wave, Bob = 0.6 * std::abs(Wave), Crouch = P.Row == 13 ? 5 : 0; break;
    case 15: case 16: Swing = 38 * Wave, Bob = 1.2 * std::abs(Wave); break;
    case 17: Swing = 15 * Wave, Root.Rot = AboutY(70); break;
    case 18: case 20: Swing = 20 * P.T, Bob = 3 * std::sin(Pi * P.T); break;
    case 19: case 21: Bob = -1.5 * std::sin(Pi * P.T); break;
    case 22: Root.Rot = AboutX(2.5 * Wave), Bob = 0.35 * std::sin(4 * Pi * P.T); break;  // idle: sway
    case 23: Crouch = 6, Root.Rot = AboutX(1.5 * Wave); break;
    case 24: Root.Rot = AboutZ(20 * Wave); break;
  }
  Root.Move = {0, 0, Bob - Crouch};
  Left = Right = Root;
  const TPose HipL{AboutY(Swing), {0, 4, -2}, {}}, HipR{AboutY(-Swing), {0, -4, -2}, {}};
  auto Chain = [&](const TPose& Hip) {
    TPose Out;
    Out.Rot = Root.Rot * Hip.Rot;
    Out.Pivot = {0, 0, 0};
    // p -> Root(Hip(p)): expressed as one rotation and a move.
    const TVec Zero = Root.Apply(Hip.Apply({0, 0, 0}));
    Out.Move = Zero;
    return Out;
  };
  return {Root, Chain(HipL), Chain(HipR)};
}

TMD3Layout LowerModel() {
  TMD3Layout S;
  S.Name = "models/players/kelvarin/lower.md3";
  S.NumFrames = LegsFrames;
  const std::vector<TBox> Boxes = {
      {{-4, -7, -4}, {4, 7, 2}, 0},                                           // pelvis
      {{-2.6, 1.5, -22}, {2.6, 6.5, -2}, 1}, {{-3, 1.2, -24}, {6.5, 6.8, -21}, 1},   // left leg and foot
      {{-2.6, -6.5, -22}, {2.6, -1.5, -2}, 2}, {{-3, -6.8, -24}, {6.5, -1.2, -21}, 2},  // right
  };
  S.Meshes.push_back(BoxMesh("l_legs", "models/players/kelvarin/l_legs", Boxes, S.NumFrames, LegsPoses));
  for (int F = 0; F < S.NumFrames; ++F) S.Tags.push_back({Tag("tag_torso", LegsPoses(F)[0], {0, 0, 0})});
  return S;
}

// Parts of the torso: 0 chest, 1 left arm, 2 right arm.
std::vector<TPose> TorsoPoses(int Frame) {
  const TPhase P = PhaseOf(Frame, false);
  const double Wave = std::sin(2 * Pi * P.T);
  TPose Chest;
  double ArmL = 0, ArmR = 0, Breath = 0;
  switch (P.Row) {
    case 0: case 2: case 4: Chest.Rot = AboutY(25 * P.T); ArmL = ArmR = -60 * P.T; break;
    case 1: case 3: case 5: Chest.Rot = AboutY(25); ArmL = ArmR = -60; break;
    case 6: ArmR = -150 + 25 * Wave; break;                // gesture: a wave
    case 7: case 8: ArmR = -90 + 30 * Wave; break;          // attack
    case 9: ArmR = -40 * P.T; break;
    case 10: ArmR = -40 * (1 - P.T); break;
    case 11: Breath = Wave; ArmL = ArmR = 4 * Wave; break;  // stand: breathing
    case 12: Breath = 0.6 * Wave; ArmL = -20, ArmR = -20 + 5 * Wave; break;
  }
  Chest.Move = {0, 0, 0.35 * Breath};
  Chest.Rot = Chest.Rot * AboutY(1.5 * Breath);
  auto Arm = [&](double Deg, double Side) {
    const TPose Shoulder{AboutY(Deg), {0, Side, 18}, {}};
    TPose Out;
    Out.Rot = Chest.Rot * Shoulder.Rot;
    Out.Move = Chest.Apply(Shoulder.Apply({0, 0, 0}));
    return Out;
  };
  return {Chest, Arm(ArmL, 11), Arm(ArmR, -11)};
}

TMD3Layout UpperModel() {
  TMD3Layout S;
  S.Name = "models/players/kelvarin/upper.md3";
  S.NumFrames = TorsoFrames;
  const std::vector<TBox> Chest = {{{-4, -8, 2}, {4, 8, 12}, 0}, {{-5, -9.5, 12}, {5, 9.5, 20}, 0},
                                   {{-1.5, -2, 20}, {1.5, 2, 22}, 0}};
  const std::vector<TBox> Arms = {{{-2, 9.5, 5}, {2, 13, 19.5}, 1}, {{-2, -13, 5}, {2, -9.5, 19.5}, 2}};
  S.Meshes.push_back(BoxMesh("u_torso", "models/players/kelvarin/u_torso", Chest, S.NumFrames, TorsoPoses));
  S.Meshes.push_back(BoxMesh("u_arms", "models/players/kelvarin/u_arms", Arms, S.NumFrames, TorsoPoses));
  for (int F = 0; F < S.NumFrames; ++F) {
    const std::vector<TPose> P = TorsoPoses(F);
    S.Tags.push_back({Tag("tag_head", P[0], {0, 0, 22}), Tag("tag_weapon", P[2], {1, -11.2, 5})});
  }
  return S;
}

TMD3Layout HeadModel() {
  TMD3Layout S;
  S.Name = "models/players/kelvarin/head.md3";
  S.NumFrames = 1;
  auto Still = [](int) { return std::vector<TPose>{TPose{}}; };
  S.Meshes.push_back(BoxMesh("h_head", "models/players/kelvarin/h_head",
                             {{{-5, -5, 0}, {5, 5, 10}, 0}, {{-1, -1, 10}, {1, 1, 12}, 0}}, 1, Still));
  S.Meshes.push_back(BoxMesh("h_visor", "models/players/kelvarin/h_visor", {{{5, -4.5, 4}, {5.8, 4.5, 8}, 0}}, 1, Still));
  S.Tags.push_back({Tag("tag_head", TPose{}, {0, 0, 0})});
  return S;
}

TPicture Face() {
  TPicture P = Plating(176, 180, 188, 176, 180, 188);
  for (int Y = 30; Y < 44; ++Y)
    for (int X = 20; X < 108; ++X) {
      std::uint8_t* Px = P.At(X, Y);
      Px[0] = 40, Px[1] = 44, Px[2] = 52;  // a dark brow band
    }
  return P;
}

void WriteText(const std::string& Path, const std::string& Text) { WriteFile(Path, TBytes(Text.begin(), Text.end())); }

}  // namespace

TSamplePlayer SamplePlayer() { return {LowerModel(), UpperModel(), HeadModel()}; }

void WriteSamplePlayer(const std::string& Folder) {
  const std::string Dir = Folder + "/md3/";
  std::filesystem::create_directories(Dir);
  WriteFile(Dir + "lower.md3", EncodeMD3(LowerModel()));
  WriteFile(Dir + "upper.md3", EncodeMD3(UpperModel()));
  WriteFile(Dir + "head.md3", EncodeMD3(HeadModel()));

  WriteFile(Dir + "legs.jpg", EncodeJPEG(Plating(70, 74, 84, 210, 120, 30)));
  WriteFile(Dir + "torso.jpg", EncodeJPEG(Plating(40, 92, 170, 230, 140, 40)));
  WriteFile(Dir + "head.jpg", EncodeJPEG(Face()));
  // The visor: tinted glass (alpha about 0.7) with clear slits (alpha 0)
  // that the alpha test cuts out.
  TPicture Visor{64, 64, TBytes(64 * 64 * 3)};
  TBytes Alpha(64 * 64);
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X) {
      std::uint8_t* Px = Visor.At(X, Y);
      Px[0] = C8(40 + X), Px[1] = C8(200 + Y / 2), Px[2] = 235;
      Alpha[std::size_t(Y) * 64 + X] = (Y / 8) % 3 == 2 ? 0 : 180;
    }
  // Stored run-length encoded, as many real skins are.
  WriteFile(Dir + "visor.tga", EncodeTGA(Visor, &Alpha, TTGAOptions{.RunLength = true}));

  WriteText(Dir + "lower_default.skin", "tag_torso,\r\nl_legs,models/players/kelvarin/legs.jpg\r\n");
  WriteText(Dir + "upper_default.skin",
            "tag_head,\r\ntag_weapon,\r\nu_torso,models/players/kelvarin/torso.jpg\r\n"
            "u_arms,models/players/kelvarin/Torso.jpg\r\n");  // found as torso.jpg, as packs name them
  WriteText(Dir + "head_default.skin",
            "h_head,models/players/kelvarin/head.jpg\r\nh_visor,models/players/kelvarin/visor.tga\r\n");

  std::string Config =
      "// animation config file\r\n\r\nsex\tm\r\n\r\nheadoffset 0 0 0\r\nfootsteps\tnormal\r\n\r\n"
      "// first frame, num frames, looping frames, frames per second\r\n\r\n";
  for (int R = 0; R < 25; ++R) {
    if (R == 6 || R == 13) Config += "\r\n";
    Config += std::to_string(Rows[R].First) + "\t" + std::to_string(Rows[R].Count) + "\t" +
              std::to_string(Rows[R].Looping) + "\t" + std::to_string(Rows[R].FPS) + "\t\t// " + Rows[R].Name + "\r\n";
  }
  WriteText(Dir + "animation.cfg", Config);
}

}  // namespace sample
