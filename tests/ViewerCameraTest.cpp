// The viewer's camera under the mouse and the keys, Escape, the place key, and the form's frame and mouse events.
#include "ViewerTestSupport.h"
#include "ImportMD3.h"
#include "SampleData.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

using namespace viewertest;

namespace {

// The camera as the frame sets it, with the given turn, tilt and distance.
std::vector<double> ExpectedCamera(float Turn, float Tilt, float Distance) {
  std::vector<double> M(16);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, -4, -Distance);
  glRotatef(Tilt, 1, 0, 0);
  glRotatef(Turn, 0, 1, 0);
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  glPopMatrix();
  DeactivateContext();
  // These calls are the camera's definition; the matrix they make is
  // checked against the one worked out without GL.
  const std::array<double, 16> Own = CameraMatrix(Turn, Tilt, Distance);
  for (int I = 0; I < 16; ++I) EXPECT_NEAR(M[I], Own[I], 1e-5) << I << " of turn " << Turn << ", tilt " << Tilt;
  return M;
}

using input::Push;
using input::Wheel;

// The viewer's camera answers the left button.
SDL_Event Button(Uint32 Type, int X, int Y, int Clicks = 1) {
  return input::Button(Type, SDL_BUTTON_LEFT, X, Y, Clicks);
}
SDL_Event Motion(int X, int Y, Uint32 Buttons = SDL_BUTTON_LMASK) { return input::Motion(X, Y, Buttons); }
void Drag(int X0, int Y0, int X1, int Y1) { input::Drag(SDL_BUTTON_LEFT, X0, Y0, X1, Y1); }

}  // namespace

// ---------------------------------------------------------------- mouse and camera

TEST_F(Viewing, WithoutMouseInputTheCameraIsTheProgramsOwn) {
  Start();
  DrawFrame();
  EXPECT_EQ(Camera(), ExpectedCamera(325, 10, 25)) << "bit for bit";
}

TEST_F(Viewing, ADragTurnsAndTiltsTheWheelMovesAndResetReturns) {
  Start();
  Drag(100, 100, 140, 80);
  EXPECT_EQ(Scene().SceneRotation.y, 345.0f) << "40 pixels right, half a degree each";
  EXPECT_EQ(Scene().Viewer.Tilt, -10.0f) << "20 pixels up";
  EXPECT_FALSE(Scene().Viewer.Dragging);
  DrawFrame();
  EXPECT_EQ(Camera(), ExpectedCamera(345, 0, 25));

  // Motion without the button does nothing; nor does a right-button drag.
  Push(Motion(300, 300, 0));
  SDL_Event Right = Button(SDL_MOUSEBUTTONDOWN, 10, 10);
  Right.button.button = SDL_BUTTON_RIGHT;
  Push(Right);
  Push(Motion(200, 200, SDL_BUTTON_RMASK));
  EXPECT_EQ(Scene().SceneRotation.y, 345.0f);
  EXPECT_EQ(Scene().Viewer.Tilt, -10.0f);

  // The tilt stops at 80 degrees either way.
  Drag(0, 0, 0, 1000);
  EXPECT_EQ(StartTilt + Scene().Viewer.Tilt, 80.0f);
  Drag(0, 1000, 0, 0);
  Drag(0, 1000, 0, 0);
  EXPECT_EQ(StartTilt + Scene().Viewer.Tilt, -80.0f);

  // A double click returns to the start view.
  Push(Button(SDL_MOUSEBUTTONDOWN, 50, 50));
  Push(Button(SDL_MOUSEBUTTONUP, 50, 50));
  Push(Button(SDL_MOUSEBUTTONDOWN, 50, 50, 2));
  Push(Button(SDL_MOUSEBUTTONUP, 50, 50, 2));
  DrawFrame();
  EXPECT_EQ(Camera(), ExpectedCamera(325, 10, 25));

  // The wheel: nearer away from the user, within the limits.
  Push(Wheel(2));
  EXPECT_EQ(StartDistance - Scene().Viewer.Nearer, 22.0f);
  for (int I = 0; I < 30; ++I) Push(Wheel(1));
  EXPECT_EQ(StartDistance - Scene().Viewer.Nearer, MinDistance);
  for (int I = 0; I < 30; ++I) Push(Wheel(-1));
  EXPECT_EQ(StartDistance - Scene().Viewer.Nearer, MaxDistance);
  DrawFrame();
  EXPECT_EQ(Camera(), ExpectedCamera(325, 10, MaxDistance));

  // "0" returns to the start view too.
  Drag(0, 0, 30, 30);
  Type("0");
  DrawFrame();
  EXPECT_EQ(Camera(), ExpectedCamera(325, 10, 25));
}

// The eye in room coordinates, from the camera matrix the frame set.
std::array<double, 3> EyeOfCamera() { return EyeOfMatrix(Camera().data()); }

TEST_F(Viewing, AtEveryTiltAndTurnTheEyeStaysInTheRoom) {
  Options.ClientWidth = 64;  // only the camera counts here
  Options.ClientHeight = 48;
  Start();
  bool Held = false;
  for (int Notches : {-30, 0, 30}) {  // as far as the wheel goes either way, and the start distance
    for (int Pixels : {-180, -150, -120, -60, -24, -6, 0, 6, 24, 60, 106, 120, 150, 180}) {
      for (int Turn = 0; Turn < 360; Turn += 15) {
        for (float Exact : {float(Turn), 325.0f}) {
          Type("0");
          for (int I = 0; I < std::abs(Notches); ++I) Push(Wheel(Notches > 0 ? 1 : -1));
          Drag(0, 0, 0, Pixels);
          Scene().SceneRotation.y = Exact;
          DrawFrame();
          const std::array<double, 3> Eye = EyeOfCamera();
          const float Tilt = StartTilt + Scene().Viewer.Tilt;
          ASSERT_EQ(Tilt, std::clamp(StartTilt + Pixels * DragDegreesPerPixel, -MaxTilt, MaxTilt));
          const char* Side[3] = {"x", "y", "z"};
          for (int I = 0; I < 3; ++I) {
            EXPECT_GE(Eye[I], RoomLow[I] + RoomMargin - 1e-3) << Side[I] << " tilt " << Tilt << " turn " << Exact;
            EXPECT_LE(Eye[I], RoomHigh[I] - RoomMargin + 1e-3) << Side[I] << " tilt " << Tilt << " turn " << Exact;
          }
          // The distance asked stays what the wheel set, within its limits.
          EXPECT_EQ(Scene().Viewer.Distance, std::clamp(StartDistance - Notches * WheelStep, MinDistance, MaxDistance));
          const std::array<double, 3> Free = EyeOf(Exact, Tilt, Scene().Viewer.Distance);
          Held = Held || std::abs(Free[2] - Eye[2]) > 0.1;
        }
      }
    }
  }
  EXPECT_TRUE(Held) << "steep tilts and turns would take the eye out";
}

TEST_F(Viewing, ATiltThatHoldsTheEyeKeepsTheDistanceAsked) {
  Start();
  struct TCase {
    int TiltPixels;  // down from the start tilt, then back
    int Notches;     // wheel notches while tilted (positive: nearer)
    float Distance;  // at the start tilt again
  } Cases[] = {
      {40, 0, 25},      // tilt 30: the ceiling would hold the eye at 12.07
      {40, -2, 28},     // and the wheel still moves it farther
      {140, 3, 20.5f},  // tilt 80
      {-180, -10, 29},  // tilt -80, the farthest
      {-180, 20, 5},    // the nearest
  };
  for (const TCase& C : Cases) {
    Type("0");
    Drag(0, 0, 0, C.TiltPixels);
    for (int I = 0; I < std::abs(C.Notches); ++I) Push(Wheel(C.Notches > 0 ? 1 : -1));
    EXPECT_EQ(Scene().Viewer.Distance, C.Distance) << C.TiltPixels;
    Drag(0, C.TiltPixels, 0, 0);
    EXPECT_EQ(StartTilt + Scene().Viewer.Tilt, StartTilt);
    DrawFrame();
    EXPECT_EQ(Camera(), ExpectedCamera(325, 10, C.Distance)) << C.TiltPixels << " " << C.Notches;
  }
}

TEST_F(Viewing, OnlyARealChangeOfTheCameraPrintsALine) {
  Start();
  struct TStep {
    const char* What;
    std::function<void()> Do;
    std::string Out;
  } Steps[] = {
      {"a click", [] { Drag(50, 50, 50, 50); }, ""},
      {"the start view at the start view", [] { Type("0"); }, ""},
      {"a notch nearer", [] { Push(Wheel(1)); }, "camera: turn 325, tilt 10, distance 23.5\n"},
      {"to the nearest", [] { for (int I = 0; I < 13; ++I) Push(Wheel(1)); }, ""},  // checked below
      {"a notch past the nearest", [] { Push(Wheel(1)); }, ""},
      {"a drag there and back", [] { Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10)); Push(Motion(30, 10));
                                     Push(Button(SDL_MOUSEBUTTONUP, 10, 10)); }, ""},
      {"the start view", [] { Type("0"); }, "camera: start view\n"},
      {"a drag", [] { Drag(0, 0, 0, 4); }, "camera: turn 325, tilt 12, distance 25\n"},
      {"a steep drag", [] { Drag(0, 0, 0, 140); }, "camera: turn 325, tilt 80, distance 25, eye held in the room at x"},
  };
  for (const TStep& Step : Steps) {
    testing::internal::CaptureStdout();
    Step.Do();
    const std::string Out = testing::internal::GetCapturedStdout();
    if (std::string(Step.What) == "to the nearest") {
      EXPECT_NE(Out.find("distance 5\n"), std::string::npos) << Out;
      EXPECT_EQ(std::count(Out.begin(), Out.end(), '\n'), 13) << Out;
    } else if (Step.Out.back() != '\n') {
      EXPECT_EQ(Out.rfind(Step.Out, 0), 0u) << Step.What << ": " << Out;
    } else {
      EXPECT_EQ(Out, Step.Out) << Step.What;
    }
  }
}

TEST_F(Viewing, EscapeAsksTheWindowToClose) {
  Start();
  EXPECT_FALSE(Application.Terminated());
  SDL_Event Escape{};
  Escape.type = SDL_KEYDOWN;
  Escape.key.windowID = Form1->WindowID();
  Escape.key.keysym.sym = SDLK_ESCAPE;
  Push(Escape);  // the key reaches the form as a character; the close request follows it
  Application.ProcessMessages();
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(Viewing, ThePlaceKeyPutsThePlayerInFrontBehindAndBesideTheMirror) {
  Start();
  const float Places[][2] = {{0, -2}, {-7, 2}, {0, 2}, {0, -2}};
  for (const auto& P : Places) {
    Type("p");
    EXPECT_EQ(Scene().ModelPos.x, P[0]);
    EXPECT_EQ(Scene().ModelPos.z, P[1]);
  }
}

// ---------------------------------------------------------------- the form's frame

TEST(FormFrame, KeepClientSizeGivesTheClientItsSizeUnderAnyFrame) {
  struct TCase {
    bool Keep;
    int L, T, R, B;
    TFramePlacement Expected;
  } Cases[] = {
      {false, 0, 0, 0, 0, {808, 634, 192, 110}},    // no window manager: the whole size
      {false, 4, 24, 4, 4, {800, 606, 196, 134}},   // the frame takes its borders
      {true, 0, 0, 0, 0, {808, 634, 192, 110}},
      {true, 4, 24, 4, 4, {808, 634, 196, 134}},    // the client keeps its size
      {false, 500, 500, 500, 500, {1, 1, 692, 610}},
  };
  for (const TCase& C : Cases) {
    const TFramePlacement P = PlaceInFrame(192, 110, 808, 634, C.Keep, C.L, C.T, C.R, C.B);
    EXPECT_EQ(P.ClientWidth, C.Expected.ClientWidth) << C.Keep << " " << C.L;
    EXPECT_EQ(P.ClientHeight, C.Expected.ClientHeight) << C.Keep << " " << C.L;
    EXPECT_EQ(P.X, C.Expected.X);
    EXPECT_EQ(P.Y, C.Expected.Y);
  }
}

// ---------------------------------------------------------------- the form's mouse events

TEST(FormMouse, EventsCarryTheButtonTheHeldButtonsAndThePosition) {
  Application.Initialize();
  TForm* Form = nullptr;
  Application.CreateForm(Form);
  (void)Form->Handle();
  std::vector<std::string> Seen;
  auto Name = [](TMouseButton B) {
    return B == TMouseButton::mbLeft ? "left" : B == TMouseButton::mbRight ? "right" : "middle";
  };
  Form->OnMouseDown = [&](TObject* Sender, TMouseButton B, TShiftState S, int X, int Y) {
    EXPECT_EQ(Sender, Form);
    Seen.push_back(std::string("down ") + Name(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," +
                   std::to_string(Y));
  };
  Form->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    Seen.push_back(std::string("up ") + Name(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," +
                   std::to_string(Y));
  };
  Form->OnMouseMove = [&](TObject*, TShiftState S, int X, int Y) {
    Seen.push_back("move " + std::to_string(S) + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  Form->OnMouseWheel = [&](TObject*, TShiftState, int Delta, int, int, bool&) {
    Seen.push_back("wheel " + std::to_string(Delta));
  };
  Form->OnDblClick = [&](TObject*) { Seen.push_back("double"); };
  auto Send = [&](SDL_Event E) {
    SDL_PushEvent(&E);
    Application.ProcessMessages();
  };
  auto Press = [&](Uint32 Type, Uint8 B, int X, int Y, int Clicks = 1) {
    SDL_Event E{};
    E.type = Type;
    E.button.windowID = Form->WindowID();
    E.button.button = B;
    E.button.clicks = static_cast<Uint8>(Clicks);
    E.button.x = X;
    E.button.y = Y;
    return E;
  };
  Send(Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  SDL_Event Move{};
  Move.type = SDL_MOUSEMOTION;
  Move.motion.windowID = Form->WindowID();
  Move.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
  Move.motion.x = 30;
  Move.motion.y = 40;
  Send(Move);
  Send(Press(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41));
  Send(Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6));
  Send(Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7, 8));
  Send(Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2, 2));
  SDL_Event Wheel{};
  Wheel.type = SDL_MOUSEWHEEL;
  Wheel.wheel.windowID = Form->WindowID();
  Wheel.wheel.y = 2;
  Send(Wheel);
  Wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Send(Wheel);
  // Not for this window, from a touch screen, or a side button: nothing.
  SDL_Event Other = Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
  Other.button.windowID = Form->WindowID() + 1000;
  Send(Other);
  SDL_Event Touch = Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
  Touch.button.which = SDL_TOUCH_MOUSEID;
  Send(Touch);
  Send(Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1));
  const std::string Left = std::to_string(ssLeft), Both = std::to_string(ssLeft | ssRight);
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "down left " + Left + " 10,20",
                      "move " + Both + " 30,40",
                      "up left 0 31,41",
                      "down right " + std::to_string(ssRight) + " 5,6",
                      "down middle " + std::to_string(ssMiddle) + " 7,8",
                      "down left " + std::to_string(ssLeft | ssDouble) + " 1,2",
                      "double",
                      "wheel 240",
                      "wheel -240",
                  }));
}
