#include "Viewer.h"

#include "Animation.h"
#include "DataFiles.h"
#include "ImportMD3.h"
#include "ModelHelpers.h"
#include "PlayerFiles.h"
#include "PlayerDraw.h"
#include "RunTime.h"
#include "Weapon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <optional>

namespace {

std::string Number(float Value) { return ExactNumber(Value); }

// One step along a cycle of Count places; from outside it (-1) the first
// step lands on the first or the last place.
std::size_t StepIn(std::size_t Count, std::ptrdiff_t Current, int Direction) {
  const auto N = static_cast<std::ptrdiff_t>(Count);
  if (Current < 0) return Direction > 0 ? 0 : Count - 1;
  return static_cast<std::size_t>(((Current + Direction) % N + N) % N);
}

std::ptrdiff_t IndexOf(const std::vector<std::int32_t>& Rows, std::int32_t Row) {
  const auto It = std::find(Rows.begin(), Rows.end(), Row);
  return It == Rows.end() ? -1 : It - Rows.begin();
}

// Frames as animation.cfg numbers them.
std::string RowLine(const Q3Player& Player, std::int32_t Row) {
  const TAnimation& A = Player.Animations[static_cast<std::size_t>(Row)];
  const std::int32_t First = FileFirstFrame(Player, Row);
  const std::int64_t Last = std::int64_t(First) + A.NumFrames;
  return std::string(AnimationNames[static_cast<std::size_t>(Row)]) + " (frames " + std::to_string(First) + "-" +
         std::to_string(Last) + ", loop " + std::to_string(A.LoopingFrames) + ", " + std::to_string(A.FPS) +
         " fps)";
}

void SelectRow(TScene& Scene, std::int32_t Row) {
  Q3Player& Player = Scene.Player;
  SetAnimation(Player, static_cast<std::uint32_t>(Row));
  const TAnimationPart Part = PartOfRow(Row);
  // While the pose is held, the row starts now: the parts it sets stand at
  // its first frame until stepped, as the clock would start them.
  if (Scene.Viewer.PoseHeld) {
    const double Now = Scene.Viewer.PausedAt;
    if (Part != TAnimationPart::Torso) PoseAt(Player.Lower.Anim, 0, Now);
    if (Part != TAnimationPart::Legs) PoseAt(Player.Upper.Anim, 0, Now);
  }
  Say((Part == TAnimationPart::Both ? "legs and torso: " : Part == TAnimationPart::Torso ? "torso: " : "legs: ") +
      RowLine(Player, Row));
}

std::array<double, 3> EyeShift(const TScene& Scene);

// A part's step at this frame's drawing: by the clock, unless the viewer
// holds the pose.
void StepForFrame(const TScene& Scene, TAnimState& State) {
  if (!Scene.Viewer.PoseHeld) AdvanceFrame(State, AnimationTime(Scene));
}

bool CentreMoved(const TViewerState& Viewer) {
  return Viewer.Centre.x != 0 || Viewer.Centre.y != 0 || Viewer.Centre.z != 0 || Viewer.Lift != 4;
}

std::array<double, 3> ViewerEye(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  return EyeOf(ViewTurn(Scene), StartTilt + Viewer.Tilt, Viewer.Distance, Viewer.Lift, Viewer.Centre);
}

// What the camera shows; an event that leaves it as it was prints nothing.
std::string CameraLine(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  std::string Line = "camera: turn " + Number(WrappedTurn(Scene.SceneRotation.y)) + ", tilt " +
                     Number(StartTilt + Viewer.Tilt) + ", distance " + Number(Viewer.Distance);
  if (CentreMoved(Viewer)) {
    Line += ", centre x " + Number(Viewer.Centre.x) + ", y " + Number(Viewer.Centre.y) + ", z " + Number(Viewer.Centre.z);
    // Framed, the centre is seen in the view's middle (lift 0); a pan from
    // a view never framed keeps it 4 below, which --camera must be told.
    if (Viewer.Lift != 0) Line += ", lift " + Number(Viewer.Lift);
  }
  const std::array<double, 3> Shift = EyeShift(Scene);
  if (Shift[0] != 0 || Shift[1] != 0 || Shift[2] != 0) {
    const std::array<double, 3> Eye = ViewerEye(Scene);
    Line += ", eye held in the room at x " + Number(float(Eye[0] + Shift[0])) + ", y " +
            Number(float(Eye[1] + Shift[1])) + ", z " + Number(float(Eye[2] + Shift[2]));
  }
  return Line;
}

void SayCameraIfChanged(const TScene& Scene, const std::string& Before) {
  if (const std::string Now = CameraLine(Scene); Now != Before) Say(Now);
}

struct TPlace {
  float X, Z;
  const char* Name;
};
// Where the pictures of the technique need the player: in front of the
// mirror (the start), behind its plane (the clip plane's case), and beside
// it (where a reflection escapes the mask from the start view).
const TPlace Places[] = {{0, 2, "start"}, {0, -2, "behind the mirror"}, {-7, 2, "beside the mirror"}};

}  // namespace

std::string ExactNumber(float Value) {
  // %g's six digits are kept wherever they already read back exactly
  // (325, 10, 0.5); more only where they do not.
  char Text[32];
  for (int Digits = 6;; ++Digits) {
    const auto [End, Error] = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::general, Digits);
    float Back = 0;
    const auto Read = std::from_chars(Text, End, Back);
    if (Digits >= 9 || (Error == std::errc() && Read.ec == std::errc() && Read.ptr == End && Back == Value))
      return std::string(Text, End);
  }
}

float ViewTurn(const TScene& Scene) {
  const float Turn = Scene.SceneRotation.y;
  return Scene.Viewer.CameraMoved ? WrappedTurn(Turn) : Turn;
}

float AnimationTime(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  if (Viewer.Paused) return Viewer.PausedAt;
  // Both anchors 0 at speed 1 give CurrentTime itself, bit for bit.
  return static_cast<float>(double{Viewer.ClockFrom} +
                            (double{Scene.CurrentTime} - double{Viewer.ClockAt}) * double{Viewer.Speed});
}

void StepScenePlayer(TScene& Scene) {
  Q3Player& Player = Scene.Player;
  StepForFrame(Scene, Player.Lower.Anim);
  StepForFrame(Scene, Player.Upper.Anim);
  StepForFrame(Scene, Player.Head.Anim);
  FollowTorso(Player);
}

void PosePlayerAt(Q3Player& Player, double Seconds) {
  PoseAt(Player.Lower.Anim, Seconds);
  PoseAt(Player.Upper.Anim, Seconds);
}

void NextLegsAnimation(TScene& Scene, int Direction) {
  const std::vector<std::int32_t>& Rows = LegsRows();
  SelectRow(Scene, Rows[StepIn(Rows.size(), IndexOf(Rows, Scene.Player.LegsAnimation), Direction)]);
}

void NextTorsoAnimation(TScene& Scene, int Direction) {
  const std::vector<std::int32_t>& Rows = TorsoRows();
  SelectRow(Scene, Rows[StepIn(Rows.size(), IndexOf(Rows, Scene.Player.TorsoAnimation), Direction)]);
}

TLoadFailures NextSkin(TScene& Scene, const TLoadContext& Loading, int Direction, const TWindowContext& Context) {
  TViewerState& Viewer = Scene.Viewer;
  const TViewerOptions& ViewerOptions = Scene.ViewerOptions;
  const std::string Folder = ViewerPlayerFolder(ViewerOptions);
  const std::vector<std::string> Skins = SkinsIn(Loading, Folder);
  if (Skins.empty()) {
    Say("skin: no skin in \"" + Folder + "\" has all three skin files");
    return {};
  }
  const std::string Current = Viewer.Skin.empty() ? ViewerOptions.Skin : Viewer.Skin;
  const auto It = std::find(Skins.begin(), Skins.end(), Current);
  const std::string& Name =
      Skins[StepIn(Skins.size(), It == Skins.end() ? -1 : It - Skins.begin(), Direction)];
  // The skin the player wears; Viewer.Skin is the walk's place, which a
  // skin that failed to load takes too, so that the next step goes past it.
  const std::string Worn = WornSkin(Scene);
  Viewer.Skin = Name;
  // The skins upload their images: the context must be current.
  if (Context.RC) {
    ActivateContext(Context.DC, Context.RC);
    const auto Wear = [&](const std::string& Skin) {
      return LoadFailure(TLoadPlace{Folder + SkinFileName(PlayerParts[0], Skin), 0},
                         [&] { WearSkin(Loading, Scene.Player, Folder, Skin); });
    };
    const std::optional<ELoadError> Failure = Wear(Name);
    // A part that changed before the failure goes back with the others:
    // the skin worn before, all three parts of it, as it loaded then.
    const std::optional<ELoadError> Back = Failure ? Wear(Worn) : std::nullopt;
    DeactivateContext();
    if (Failure) {
      Say("skin: " + Name + " failed to load, \"" + Worn + "\" is worn again");
      TLoadFailures Failures{*Failure};
      if (Back) Failures.push_back(*Back);
      return Failures;
    }
  }
  Viewer.WornSkin = Name;
  Say("skin: " + Name);
  return {};
}

void HoldClock(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  if (Viewer.Paused) return;
  Viewer.PausedAt = AnimationTime(Scene);
  Viewer.Paused = true;
}

void ReleaseClock(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  if (!Viewer.Paused) return;
  // The clock goes on from where it stopped.
  Viewer.ClockFrom = Viewer.PausedAt;
  Viewer.ClockAt = Scene.CurrentTime;
  Viewer.Paused = false;
  Viewer.PoseHeld = false;
}

void TogglePause(TScene& Scene) {
  // Space takes the clock over from the frame explained: it stays as Space
  // leaves it when the explanation ends.
  Scene.Explain.ClockHeld = false;
  if (Scene.Viewer.Paused) {
    ReleaseClock(Scene);
    Say("resumed");
  } else {
    HoldClock(Scene);
    Say("paused");
  }
}

void StepKeyFrame(TScene& Scene, int Direction) {
  const TViewerState& Viewer = Scene.Viewer;
  const std::string What = Direction > 0 ? "step" : "step back";
  if (!Viewer.Paused) {
    Say(What + ": only while paused (Space pauses)");
    return;
  }
  // The clock's step, without its timing.
  Q3Player& Player = Scene.Player;
  for (TMD3Model* Part : {&Player.Lower, &Player.Upper, &Player.Head}) {
    if (Direction > 0)
      StepFrame(Part->Anim, Viewer.PausedAt, TFrameOverflow::Wrap);
    else
      StepFrameBack(Part->Anim, Viewer.PausedAt);
  }
  Say(What + ": legs frame " + std::to_string(LegsFileFrame(Player, Player.Lower.Anim.CurrentFrame)) +
      ", torso frame " + std::to_string(Player.Upper.Anim.CurrentFrame));
}

void ChangeSpeed(TScene& Scene, int Direction) {
  TViewerState& Viewer = Scene.Viewer;
  const float Speed = std::clamp(Direction > 0 ? Viewer.Speed * 2 : Viewer.Speed / 2, SlowestSpeed, FastestSpeed);
  if (Speed == Viewer.Speed) {
    Say("speed: \u00d7" + Number(Speed) + (Direction > 0 ? " (the fastest)" : " (the slowest)"));
    return;
  }
  // The clock goes on from where it stands, at the new rate.
  if (!Viewer.Paused) {
    Viewer.ClockFrom = AnimationTime(Scene);
    Viewer.ClockAt = Scene.CurrentTime;
  }
  Viewer.Speed = Speed;
  Say("speed: \u00d7" + Number(Speed));
}

void ToggleInfo(TScene& Scene) {
  Scene.Viewer.Info = !Scene.Viewer.Info;
  Say(Scene.Viewer.Info ? "info: on" : "info: off");
}

void NextHelpers(TScene& Scene) {
  THelpers& Helpers = Scene.Viewer.Helpers;
  switch (Helpers) {
    case THelpers::Off: Helpers = THelpers::Tags; break;
    case THelpers::Tags: Helpers = THelpers::TagsAndBoxes; break;
    case THelpers::TagsAndBoxes: Helpers = THelpers::Normals; break;
    case THelpers::Normals: Helpers = THelpers::Off; break;
  }
  Say(std::string("helpers: ") + HelpersName(Helpers));
}

namespace {

// The scene's flag of a switch; null for none.
bool TScene::*SwitchOf(TSwitch Which) {
  switch (Which) {
    case TSwitch::ClipPlane: return &TScene::UseClipPlane;
    case TSwitch::StencilTest: return &TScene::UseStencil;
    case TSwitch::Room: return &TScene::ShowRoom;
    case TSwitch::MirrorSurface: return &TScene::ShowMirrorSurface;
    case TSwitch::Wireframe: return &TScene::Wireframe;
    case TSwitch::None: break;
  }
  return nullptr;
}

}  // namespace

bool SwitchOn(const TScene& Scene, TSwitch Which) {
  const auto Flag = SwitchOf(Which);
  return Flag && Scene.*Flag;
}

std::string SwitchState(const TScene& Scene, TSwitch Which) {
  return std::string(SwitchName(Which)) + (SwitchOn(Scene, Which) ? ": on" : ": off");
}

void ToggleSwitch(TScene& Scene, TSwitch Which) {
  const auto Flag = SwitchOf(Which);
  if (!Flag) return;
  Scene.*Flag = !(Scene.*Flag);
  Say(SwitchState(Scene, Which));
}

void NextBufferView(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  switch (Viewer.View) {
    case TBufferView::Picture: Viewer.View = TBufferView::Stencil; Say("view: stencil buffer"); break;
    case TBufferView::Stencil: Viewer.View = TBufferView::Depth; Say("view: depth buffer"); break;
    case TBufferView::Depth: Viewer.View = TBufferView::Picture; Say("view: picture"); break;
  }
}

void NextPlace(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  Viewer.Place = static_cast<int>(StepIn(std::size(Places), Viewer.Place, 1));
  const TPlace& P = Places[Viewer.Place];
  Scene.ModelPos.x = P.X;
  Scene.ModelPos.z = P.Z;
  Say(std::string("player: ") + P.Name + " (x " + Number(P.X) + ", z " + Number(P.Z) + ")");
}

std::array<double, 3> EyeOf(float Turn, float Tilt, float Distance, float Lift, TVector Centre) {
  // The camera is T(0, -Lift, -Distance) Rx(Tilt) Ry(Turn) T(-Centre); the
  // eye is its inverse applied to the origin:
  // Centre + Ry(-Turn) Rx(-Tilt) (0, Lift, Distance).
  const double A = static_cast<double>(Tilt) * std::numbers::pi / 180.0;
  const double B = static_cast<double>(Turn) * std::numbers::pi / 180.0;
  const double L = Lift;
  const double Y = L * std::cos(A) + double(Distance) * std::sin(A);
  const double Z = double(Distance) * std::cos(A) - L * std::sin(A);
  return {double(Centre.x) - std::sin(B) * Z, double(Centre.y) + Y, double(Centre.z) + std::cos(B) * Z};
}

float WrappedTurn(float Turn) {
  float Wrapped = std::fmod(Turn, 360.0f);
  if (Wrapped < 0) Wrapped += 360.0f;
  // A turn just below 0 rounds to 360 when 360 is added.
  return Wrapped >= 360.0f ? 0.0f : Wrapped;
}

namespace {

// The eye's shift that brings it RoomMargin inside every side.
std::array<double, 3> EyeShift(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  std::array<double, 3> Shift{};
  if (!Viewer.CameraMoved) return Shift;
  const std::array<double, 3> Eye = ViewerEye(Scene);
  for (int I = 0; I < 3; ++I)
    Shift[I] = std::clamp(Eye[I], RoomLow[I] + RoomMargin, RoomHigh[I] - RoomMargin) - Eye[I];
  return Shift;
}

void PlaceCamera(TViewerState& Viewer) {
  Viewer.CameraMoved = true;
  Viewer.Nearer = StartDistance - Viewer.Distance;
}

}  // namespace

void HoldEyeInRoom(const TScene& Scene) {
  const std::array<double, 3> Shift = EyeShift(Scene);
  if (Shift[0] != 0 || Shift[1] != 0 || Shift[2] != 0) glTranslated(-Shift[0], -Shift[1], -Shift[2]);
}

void SetViewerCamera(const TScene& Scene) {
  const TViewerState& Viewer = Scene.Viewer;
  // The mouse's offsets, both 0, and the lift 4 give the very same calls
  // as the program's own camera until the camera is moved.
  glTranslatef(0, -Viewer.Lift, -25 + Viewer.Nearer);
  glRotatef(10 + Viewer.Tilt, 1, 0, 0);
  glRotatef(ViewTurn(Scene), 0, 1, 0);
  const TVector& C = Viewer.Centre;
  if (C.x != 0 || C.y != 0 || C.z != 0) glTranslatef(-C.x, -C.y, -C.z);
  HoldEyeInRoom(Scene);
}

void PanCamera(TScene& Scene, int DeltaX, int DeltaY, int ViewHeight) {
  if ((DeltaX == 0 && DeltaY == 0) || ViewHeight <= 0) return;
  TViewerState& Viewer = Scene.Viewer;
  // Room units per pixel at the centre's depth.
  const double Unit = 2.0 * double(Viewer.Distance) * std::tan(FieldOfView / 2 * std::numbers::pi / 180.0) / ViewHeight;
  const double A = double(StartTilt + Viewer.Tilt) * std::numbers::pi / 180.0;
  const double B = double(Scene.SceneRotation.y) * std::numbers::pi / 180.0;
  // The view's right and up in the room: Ry(-Turn) Rx(-Tilt) of x and y.
  const double Right[3] = {std::cos(B), 0, std::sin(B)};
  const double Up[3] = {std::sin(A) * std::sin(B), std::cos(A), -std::sin(A) * std::cos(B)};
  // What is dragged follows the mouse: the centre moves against it.
  const double X = -DeltaX * Unit, Y = DeltaY * Unit;
  Viewer.Centre.x = float(Viewer.Centre.x + X * Right[0] + Y * Up[0]);
  Viewer.Centre.y = float(Viewer.Centre.y + X * Right[1] + Y * Up[1]);
  Viewer.Centre.z = float(Viewer.Centre.z + X * Right[2] + Y * Up[2]);
  PlaceCamera(Viewer);
}

void FrameOnPlayer(TScene& Scene, const double Placement[16]) {
  TViewerState& Viewer = Scene.Viewer;
  Viewer.FramePending = false;
  // The pose this frame draws: the update step has stepped the parts.
  const TBox Box = PlayerBox(Scene.Player, Scene.Player.Lower.Anim, Scene.Player.Upper.Anim, Scene.Player.Head.Anim,
                             Placement);
  if (Box.Empty) {
    Say("camera: the player has no vertices to frame");
    return;
  }
  double Middle[3], Radius = 0;
  for (int I = 0; I < 3; ++I) {
    Middle[I] = (Box.Min[I] + Box.Max[I]) / 2;
    Radius += (Box.Max[I] - Box.Min[I]) * (Box.Max[I] - Box.Min[I]) / 4;
  }
  Radius = std::sqrt(Radius);
  // The box's sphere within the narrower of the two fields of view.
  GLint Viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, Viewport);
  const double Half = FieldOfView / 2 * std::numbers::pi / 180.0;
  const double Aspect = Viewport[3] > 0 ? double(Viewport[2]) / Viewport[3] : 1.0;
  const double Narrow = std::min(Half, std::atan(std::tan(Half) * Aspect));
  // A twentieth more, so that the box does not touch the window's edges.
  const double Fit = Radius / std::sin(Narrow) * 1.05;
  const float Distance = static_cast<float>(std::clamp(Fit, double(MinDistance), double(MaxDistance)));
  const std::string Before = CameraLine(Scene);
  Viewer.Centre = MakeVector(float(Middle[0]), float(Middle[1]), float(Middle[2]));
  Viewer.Lift = 0;
  Viewer.Distance = Distance;
  PlaceCamera(Viewer);
  SayCameraIfChanged(Scene, Before);
}

void DragCamera(TScene& Scene, int DeltaX, int DeltaY) {
  TViewerState& Viewer = Scene.Viewer;
  Scene.SceneRotation.y += static_cast<float>(DeltaX) * DragDegreesPerPixel;
  const float Tilt = std::clamp(StartTilt + Viewer.Tilt + static_cast<float>(DeltaY) * DragDegreesPerPixel,
                                -MaxTilt, MaxTilt);
  Viewer.Tilt = Tilt - StartTilt;
  PlaceCamera(Viewer);
}

void MoveCameraNearer(TScene& Scene, float Units) {
  TViewerState& Viewer = Scene.Viewer;
  Viewer.Distance = std::clamp(Viewer.Distance - Units, MinDistance, MaxDistance);
  PlaceCamera(Viewer);
}

void ResetCamera(TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  const std::string Before = CameraLine(Scene);
  Scene.SceneRotation.y = 325;
  Viewer.Tilt = 0;
  Viewer.Nearer = 0;
  Viewer.Distance = StartDistance;
  Viewer.CameraMoved = false;
  Viewer.Dragging = false;
  Viewer.Panning = false;
  Viewer.Centre = TVector{};
  Viewer.Lift = 4;
  Viewer.FramePending = false;
  if (CameraLine(Scene) != Before) Say("camera: start view");
}

void AttachViewerMouse(TForm& Form, TScene& Scene) {
  TViewerState& Viewer = Scene.Viewer;
  // The left button turns and tilts; the right or the middle one pans.
  // One drag at a time: the button pressed last leads it.
  Form.OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    Viewer.Dragging = Button == TMouseButton::mbLeft;
    Viewer.Panning = !Viewer.Dragging;
    Viewer.DragStartLine = CameraLine(Scene);
    Viewer.DragX = X;
    Viewer.DragY = Y;
  };
  Form.OnMouseMove = [&, F = &Form](TObject*, TShiftState Shift, int X, int Y) {
    if (!Viewer.Dragging && !Viewer.Panning) return;
    // Released where the window did not see it.
    if (Viewer.Dragging && !(Shift & ssLeft)) {
      Viewer.Dragging = false;
      return;
    }
    if (Viewer.Panning && !(Shift & (ssRight | ssMiddle))) {
      Viewer.Panning = false;
      return;
    }
    if (Viewer.Dragging)
      DragCamera(Scene, X - Viewer.DragX, Y - Viewer.DragY);
    else
      PanCamera(Scene, X - Viewer.DragX, Y - Viewer.DragY, F->ClientHeight());
    Viewer.DragX = X;
    Viewer.DragY = Y;
  };
  Form.OnMouseUp = [&, F = &Form](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Viewer.Dragging && Button == TMouseButton::mbLeft) {
      DragCamera(Scene, X - Viewer.DragX, Y - Viewer.DragY);
      Viewer.Dragging = false;
    } else if (Viewer.Panning && Button != TMouseButton::mbLeft) {
      PanCamera(Scene, X - Viewer.DragX, Y - Viewer.DragY, F->ClientHeight());
      Viewer.Panning = false;
    } else {
      return;
    }
    SayCameraIfChanged(Scene, Viewer.DragStartLine);
  };
  Form.OnMouseWheel = [&](TObject*, TShiftState, int Delta, int, int, bool& Handled) {
    const std::string Before = CameraLine(Scene);
    MoveCameraNearer(Scene, static_cast<float>(Delta) / WheelDelta * WheelStep);
    Handled = true;
    SayCameraIfChanged(Scene, Before);
  };
  Form.OnDblClick = [&](TObject*) { ResetCamera(Scene); };
}

void ShowView(TScene& Scene, const TCameraView& View) {
  TViewerState& Viewer = Scene.Viewer;
  Scene.SceneRotation.y = View.Turn;
  // Every use of the tilt reads StartTilt + Tilt, which is the tilt given
  // wherever the line could print it.
  Viewer.Tilt = View.Tilt - StartTilt;
  Viewer.Distance = View.Distance;
  Viewer.Centre = View.CentreGiven ? MakeVector(View.X, View.Y, View.Z) : TVector{};
  Viewer.Lift = View.CentreGiven ? View.Lift : 4;
  PlaceCamera(Viewer);
}

void FacePlayerToCamera(TScene& Scene) {
  Scene.Viewer.FacePending = false;
  const std::array<double, 3> Eye = ViewerEye(Scene), Shift = EyeShift(Scene);
  const double X = Eye[0] + Shift[0] - double(Scene.ModelPos.x), Z = Eye[2] + Shift[2] - double(Scene.ModelPos.z);
  if (X == 0 && Z == 0) {
    Say("player: the camera is straight above the player, who keeps its heading");
    return;
  }
  // At heading 0 the player looks at the mirror, along -z; a heading of A
  // degrees turns that look to (-sin A, 0, -cos A).
  const double Degrees = std::atan2(-X, -Z) * 180.0 / std::numbers::pi;
  Scene.ModelYaw = WrappedTurn(static_cast<float>(Degrees));
  Say("player: heading " + Number(Scene.ModelYaw) + ", facing the camera");
}

void ApplyViewerOptions(TScene& Scene) {
  const TViewerOptions& Options = Scene.ViewerOptions;
  Scene.Viewer.Info = Options.Info;
  Scene.Viewer.FramePending = Options.FramePlayer;
  if (Options.TurnChosen) Scene.ModelYaw = Options.Turn;
  if (Options.CameraChosen) ShowView(Scene, Options.Camera);
  // --time: the pose at that time, held. It is computed from the time as
  // given, in double: the clock held there is a float, whose steps are
  // coarser than a key frame's at large times.
  if (Options.TimeHeld) {
    PosePlayerAt(Scene.Player, Options.Time);
    Scene.Viewer.PoseHeld = true;
  }
}
