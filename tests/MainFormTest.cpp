/*
 * Drives the form and its frame loop through the calls the program itself uses, then compares
 * scene fields, the caption and queried GL state with fixed values. Some tests run StartProgram
 * and look at Form1 and Scene(); others build a bare TForm1 or TScene and call a single handler,
 * which needs no start-up. Start-up and the handlers leave no context current, so GL queries on
 * the form sit between ActivateContext and DeactivateContext. Held keys come from a replaceable
 * key state source rather than the real keyboard.
 */
#include "TestSupport.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <thread>

namespace {

// Stands in for the keyboard while it lives. The installed lambda holds this, so the object must
// stay where it was built, and the destructor takes the source away before the maps go.
struct TKeyboard {
  std::map<int, std::int16_t> State;
  std::vector<int> Queried;
  TKeyboard() {
    SetKeyStateSource([this](int VirtualKey) {
      Queried.push_back(VirtualKey);
      // Looks the key up without inserting it; a key that was not set reads as 0, which is up.
      auto It = State.find(VirtualKey);
      return It == State.end() ? std::int16_t{0} : It->second;
    });
  }
  ~TKeyboard() { SetKeyStateSource(nullptr); }
  // Takes the state unsigned so that a test can write 0x8000 as it is; stored as a signed 16-bit
  // value it becomes -32768.
  void Hold(int VirtualKey, std::uint16_t Value = 0x8000) { State[VirtualKey] = static_cast<std::int16_t>(Value); }
};

// Returns the 16 values in GL's column order, so the translation sits at 12 to 14. It needs a
// current context.
std::vector<double> Matrix(GLenum Which) {
  std::vector<double> M(16);
  glGetDoublev(Which, M.data());
  return M;
}

}  // namespace

TEST(StartUp, TheWindowTheStateAndNoContextLeftCurrent) {
  StartProgram();
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Application.MainForm(), Form1);
  EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm");
  EXPECT_EQ(Form1->BaseCaption, "Kelvarin - Beispielprogramm");
  EXPECT_EQ(Form1->Left, 192);
  EXPECT_EQ(Form1->Top, 110);
  EXPECT_EQ(Form1->Width, 808);
  EXPECT_EQ(Form1->Height, 634);
  EXPECT_EQ(Form1->FPSTimer->Interval(), 1000u);
  EXPECT_TRUE(Form1->FPSTimer->Enabled());
  const TScene& S = Scene();
  EXPECT_TRUE(S.UseStencil && S.UseClipPlane && S.ShowRoom && S.ShowMirrorSurface);
  EXPECT_FALSE(S.Wireframe);
  EXPECT_EQ(S.ModelPos.x, 0.0f);
  EXPECT_EQ(S.ModelPos.z, 2.0f);
  EXPECT_EQ(S.SceneRotation.y, 325.0f);
  EXPECT_EQ(S.ModelYaw, 0.0f);
  EXPECT_EQ(S.CurrentTime, 0.0f);
  ASSERT_NE(Form1->WindowDC, nullptr);
  ASSERT_NE(Form1->RenderContext, nullptr);
  EXPECT_FALSE(ContextIsCurrent());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

TEST(StartUp, EachStartIsAFreshScene) {
  TViewerOptions Options;
  Options.Keys = "w p";  // wireframe, a place, the pause
  StartProgram({}, Options);
  TScene* S = &Scene();
  ASSERT_TRUE(S->Wireframe);
  ASSERT_TRUE(S->Viewer.Paused);
  ASSERT_EQ(S->Viewer.Place, 1);
  // Each value from here on differs from its start value, for example a turn of 10 against 325, so
  // anything carried over into the second start would show.
  S->ModelYaw = 40;
  S->SceneRotation.y = 10;
  S->FrameCount = 7;
  S->CurrentTime = 3;
  S->Viewer.View = TBufferView::Depth;
  S->Player.LegsAnimation = 5;

  StartProgram();
  // Fetched again, because the second start made a new form and the old pointer belongs to the
  // first.
  S = &Scene();
  EXPECT_EQ(Application.MainForm(), Form1) << "the new form is the main form";
  EXPECT_EQ(S->ViewerOptions.Keys, "");
  EXPECT_FALSE(S->Wireframe);
  EXPECT_TRUE(S->UseStencil && S->UseClipPlane && S->ShowRoom && S->ShowMirrorSurface);
  EXPECT_FALSE(S->Viewer.Paused);
  EXPECT_EQ(S->Viewer.Place, 0);
  EXPECT_EQ(S->Viewer.View, TBufferView::Picture);
  EXPECT_EQ(S->ModelPos.x, 0.0f);
  EXPECT_EQ(S->ModelPos.z, 2.0f);
  EXPECT_EQ(S->ModelYaw, 0.0f);
  EXPECT_EQ(S->SceneRotation.y, 325.0f);
  EXPECT_EQ(S->FrameCount, 0);
  EXPECT_EQ(S->CurrentTime, 0.0f);
  EXPECT_EQ(S->Player.LegsAnimation, 22);
  EXPECT_EQ(S->Player.TorsoAnimation, 11);
}

TEST(StartUp, SetsTheGLStateEveryFrameReliesOn) {
  StartProgram();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLfloat Clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, Clear);
  EXPECT_EQ(Clear[0], 0.0f);
  EXPECT_EQ(Clear[1], 0.0f);
  EXPECT_EQ(Clear[2], 1.0f);
  EXPECT_EQ(Clear[3], 0.0f);
  GLdouble Depth = 0;
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &Depth);
  EXPECT_EQ(Depth, 1.0);
  // Starts at -1 so that a query that writes nothing cannot pass for the expected stencil value 0.
  GLint Value = -1;
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &Value);
  EXPECT_EQ(Value, 0);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &Value);
  EXPECT_EQ(Value, GL_NICEST);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glGetIntegerv(GL_DEPTH_FUNC, &Value);
  EXPECT_EQ(Value, GL_LESS);
  glGetIntegerv(GL_SHADE_MODEL, &Value);
  EXPECT_EQ(Value, GL_SMOOTH);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  DeactivateContext();
}

TEST(Resize, BeforeTheContextExistsNothingHappens) {
  TGLTestContext Other;
  // An odd viewport serves as a marker: a resize that got through to this unrelated context would
  // overwrite it.
  glViewport(1, 2, 3, 4);
  TForm1 Form;  // constructed without start-up
  Form.FormResize(&Form);
  (void)Form.Handle();  // a window, but still no context
  Form.FormResize(&Form);
  GLint Viewport[4];
  glGetIntegerv(GL_VIEWPORT, Viewport);
  EXPECT_EQ(Viewport[0], 1);
  EXPECT_EQ(Viewport[1], 2);
  EXPECT_EQ(Viewport[2], 3);
  EXPECT_EQ(Viewport[3], 4);
  EXPECT_TRUE(ContextIsCurrent()) << "the guard must not touch the activation";
}

TEST(Resize, ViewportAndProjectionFollowTheClientArea) {
  StartProgram();
  // 800 by 600 gives the aspect ratio 4/3 used in the expected matrix below.
  SDL_SetWindowSize(Form1->Handle(), 800, 600);
  ASSERT_EQ(Form1->ClientWidth(), 800);
  ASSERT_EQ(Form1->ClientHeight(), 600);
  // Called directly, so the test does not depend on when the size event is delivered.
  Form1->FormResize(Form1);
  EXPECT_FALSE(ContextIsCurrent());

  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  GLint Viewport[4];
  glGetIntegerv(GL_VIEWPORT, Viewport);
  EXPECT_EQ(Viewport[0], 0);
  EXPECT_EQ(Viewport[1], 0);
  EXPECT_EQ(Viewport[2], 800);
  EXPECT_EQ(Viewport[3], 600);
  GLint Mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &Mode);
  EXPECT_EQ(Mode, GL_PROJECTION);
  std::vector<double> Once = Matrix(GL_PROJECTION_MATRIX);
  DeactivateContext();

  // gluPerspective(45, 4/3, 0.1, 1024), written out.
  const double F = 1.0 / std::tan(22.5 * M_PI / 180.0), Near = 0.1, Far = 1024.0;
  // Column by column: F is about 2.41421, so the x scale is 2.41421 / (4/3) = 1.81066. The depth
  // terms are 1024.1 / -1023.9 = -1.000195 and 204.8 / -1023.9 = -0.20002.
  const double Expected[16] = {F / (4.0 / 3.0), 0, 0, 0, 0, F, 0, 0, 0, 0, (Far + Near) / (Near - Far), -1,
                               0, 0, 2 * Far * Near / (Near - Far), 0};
  for (int I = 0; I < 16; ++I) EXPECT_NEAR(Once[I], Expected[I], 1e-6) << I;

  // gluPerspective multiplies onto the matrix in place, so without a reset first the second call
  // would yield a product. Equal input must give equal bits, hence the exact comparison.
  Form1->FormResize(Form1);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), Once) << "a second equal resize must not accumulate";
  DeactivateContext();
}

TEST(HeldKeys, OnlyTheExactDownPatternCounts) {
  // A key is down when the high byte is 0x80, whatever the low byte holds: 0x80FF counts, 0x8100
  // does not. A mere sign test would wrongly accept 0xC000 and 0xFFFF.
  struct Case {
    std::uint16_t State;
    bool Held;
  } Cases[] = {{0x8000, true}, {0x8001, true}, {0x80FF, true}, {0x0000, false},
               {0x0001, false}, {0xC000, false}, {0x8100, false}, {0xFFFF, false}, {0x7F00, false}};
  for (const Case& C : Cases) {
    TKeyboard Keys;
    Keys.Hold(VK_RIGHT, C.State);
    TScene S;
    S.ModelPos = MakeVector(0, 0, 2);
    ApplyHeldKeys(S);
    EXPECT_EQ(S.ModelPos.x != 0.0f, C.Held) << std::hex << C.State;
  }
}

TEST(HeldKeys, EachKeyItsEffectPolledInOrder) {
  struct Case {
    int Key;
    float TVector::*Field;  // null: ModelYaw
    float Change;
  } Cases[] = {{VK_LEFT, &TVector::x, -0.025f}, {VK_RIGHT, &TVector::x, 0.025f}, {VK_UP, &TVector::z, -0.025f},
               {VK_DOWN, &TVector::z, 0.025f},  {VK_NEXT, nullptr, 1.0f},        {VK_PRIOR, nullptr, -1.0f},
               {VK_HOME, nullptr, 1.0f},        {VK_END, nullptr, -1.0f}};
  for (const Case& C : Cases) {
    TKeyboard Keys;
    Keys.Hold(C.Key);
    TScene S;
    // Everything starts at zero, so the value read afterwards is the change itself.
    S.ModelPos = MakeVector(0, 0, 0);
    S.SceneRotation = MakeVector(0, 0, 0);
    S.ModelYaw = 0;
    ApplyHeldKeys(S);
    if (C.Field) {
      EXPECT_NEAR(S.ModelPos.*C.Field, C.Change, 1e-7) << C.Key;
    } else if (C.Key == VK_NEXT || C.Key == VK_PRIOR) {
      // Page Up and Page Down turn the scene, Home and End the model; each branch also checks that
      // the other angle stayed put.
      EXPECT_EQ(S.SceneRotation.y, C.Change) << C.Key;
      EXPECT_EQ(S.ModelYaw, 0.0f);
    } else {
      EXPECT_EQ(S.ModelYaw, C.Change) << C.Key;
      EXPECT_EQ(S.SceneRotation.y, 0.0f);
    }
  }
  // With no key held, the list still has to show all eight queries, once each and in this order.
  TKeyboard Keys;
  TScene S;
  ApplyHeldKeys(S);
  EXPECT_EQ(Keys.Queried,
            (std::vector<int>{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}));
}

// The held rows of the key table are what --help, the man page and the
// docs list: exactly the keys the frame loop polls.
TEST(HeldKeys, TheKeyTableNamesTheKeysPolled) {
  // A multiset ignores the order but keeps duplicates, so a key listed twice or polled twice
  // breaks the equality.
  std::multiset<int> Listed;
  for (const TKeyRow& Row : KeyTable)
    if (Row.Kind == TKeyKind::Held)
      for (const TKey& Key : {Row.First, Row.Second}) Listed.insert(Key.Code);
  TKeyboard Keys;
  TScene S;
  ApplyHeldKeys(S);
  EXPECT_EQ(std::multiset<int>(Keys.Queried.begin(), Keys.Queried.end()), Listed);
}

TEST(HeldKeys, OppositeKeysBothApplyMinusFirst) {
  // Find a start where minus-then-plus and plus-then-minus round differently,
  // so the result shows the order.
  auto Round = [](float V, long double D) { return static_cast<float>(static_cast<long double>(V) + D); };
  float Start = 0;
  // Multiplying by 1.37 and moving on to the next single gives about 22 varied mantissas between
  // 0.1 and 100. Start stays 0 if none of them tells the two orders apart.
  for (float X = 0.1f; X < 100.0f; X = std::nextafter(X * 1.37f, 1e9f))
    if (Round(Round(X, -0.025L), 0.025L) != Round(Round(X, 0.025L), -0.025L)) {
      Start = X;
      break;
    }
  ASSERT_NE(Start, 0.0f);
  TKeyboard Keys;
  Keys.Hold(VK_LEFT);
  Keys.Hold(VK_RIGHT);
  Keys.Hold(VK_PRIOR);
  Keys.Hold(VK_NEXT);
  TScene S;
  S.ModelPos = MakeVector(Start, 0, 2);
  S.SceneRotation = MakeVector(0, 325, 0);
  ApplyHeldKeys(S);
  // Left is polled before right, so the minus step is rounded to a single before the plus step is
  // added.
  EXPECT_EQ(S.ModelPos.x, Round(Round(Start, -0.025L), 0.025L));
  EXPECT_NEAR(S.ModelPos.x, Start, 1e-5);
  // Whole degrees of this size are exact in a single, so 325 - 1 + 1 comes back without error in
  // either order.
  EXPECT_EQ(S.SceneRotation.y, 325.0f);
}

TEST(HeldKeys, PageDownTurnsThe35FramesFrom325To360AndOn) {
  TKeyboard Keys;
  Keys.Hold(VK_NEXT);
  TScene S;
  S.SceneRotation = MakeVector(0, 325, 0);
  // 325 + 35 = 360, and the next step gives 361: the angle is not wrapped at a full turn.
  for (int I = 0; I < 35; ++I) ApplyHeldKeys(S);
  EXPECT_EQ(S.SceneRotation.y, 360.0f);
  ApplyHeldKeys(S);
  EXPECT_EQ(S.SceneRotation.y, 361.0f);
}

TEST(HeldKeys, PositionStepsAreFormedInExtendedPrecision) {
  // A position where adding the extended step and adding the nearest single
  // of 0.025 round to different singles.
  float Start = 1;
  // (Such positions exist, for instance just above -0.0625, where the sum
  // leaves its binade.)
  for (float X = -0.07f; X < 0.07f; X = std::nextafter(X, 1.0f))
    if (static_cast<float>(static_cast<long double>(X) + 0.025L) != X + 0.025f) {
      Start = X;
      break;
    }
  // 1 lies outside the searched range and so means that no such position was found.
  ASSERT_NE(Start, 1.0f);
  TKeyboard Keys;
  Keys.Hold(VK_DOWN);
  TScene S;
  S.ModelPos = MakeVector(0, 0, Start);
  ApplyHeldKeys(S);
  // The sum is formed in long double and rounded once; 0.025f is already rounded, and adding it
  // lands on a neighbouring single here.
  EXPECT_EQ(S.ModelPos.z, static_cast<float>(static_cast<long double>(Start) + 0.025L));
  EXPECT_NE(S.ModelPos.z, Start + 0.025f);

  // And over many frames the stored single follows the extended steps.
  S.ModelPos = MakeVector(0, 0, 2);
  float Extended = 2;
  // Down is still held. 4000 steps of 0.025 make 100, so z goes from 2 to about 102; the reference
  // rounds after every step just as the stored field does.
  for (int I = 0; I < 4000; ++I) {
    ApplyHeldKeys(S);
    Extended = static_cast<float>(static_cast<long double>(Extended) + 0.025L);
  }
  EXPECT_EQ(S.ModelPos.z, Extended);
  EXPECT_NEAR(S.ModelPos.z, 102.0f, 0.01f);
}

TEST(OptionKeys, TheFiveLowercaseLettersToggleTheirOption) {
  TForm1 Form;
  TScene& S = Form.Scene;
  struct Case {
    char Key;
    bool* Option;
  } Cases[] = {{'c', &S.UseClipPlane}, {'m', &S.ShowMirrorSurface}, {'r', &S.ShowRoom}, {'s', &S.UseStencil},
               {'w', &S.Wireframe}};
  bool* All[] = {&S.UseClipPlane, &S.ShowMirrorSurface, &S.ShowRoom, &S.UseStencil, &S.Wireframe};
  for (const Case& C : Cases) {
    // With all options off, one press may leave a single true flag, which the pointer comparison
    // below ties to the letter.
    for (bool* O : All) *O = false;
    // The handler takes the key by reference and could change it, so it gets a copy.
    char Key = C.Key;
    Form.FormKeyPress(&Form, Key);
    EXPECT_EQ(Key, C.Key) << "the key stays unchanged";
    for (bool* O : All) EXPECT_EQ(*O, O == C.Option) << C.Key;
    Form.FormKeyPress(&Form, Key);
    EXPECT_FALSE(*C.Option) << "a second press switches back";
  }
  for (bool* O : All) *O = false;
  // Capitals, other letters, a space, a digit, Escape and a character above 127 must leave these
  // five options alone.
  for (char Key : std::string("CMRSWxyz 1\x1b\xe4")) Form.FormKeyPress(&Form, Key);
  for (bool* O : All) EXPECT_FALSE(*O);
}

TEST(Caption, ExactlyOneBracketedCountAfterAnyNumberOfTicks) {
  StartProgram();
  // The counts shrink and grow in length, so a leftover digit or a second bracket from the
  // previous tick would show.
  for (int Frames : {75, 0, 3, 120}) {
    Scene().FrameCount = Frames;
    Form1->FPSTimerTimer(Form1);
    EXPECT_EQ(Form1->Caption(), "Kelvarin - Beispielprogramm [" + std::to_string(Frames) + "fps]");
    EXPECT_EQ(Scene().FrameCount, 0);
  }
  EXPECT_EQ(std::string(SDL_GetWindowTitle(Form1->Handle())), Form1->Caption());
}

TEST(FrameLoop, DoneFalseDrawsAgainWithoutWaiting) {
  StartProgram();
  // With the timer off and the queue drained, no message can wake the loop in place of the idle
  // handler.
  Form1->FPSTimer->SetEnabled(false);
  Application.ProcessMessages();
  // Should a pass wait for an event, only this one, after 3 s, releases it.
  std::mutex Lock;
  std::condition_variable Finished;
  bool Over = false;
  std::thread Watchdog([&] {
    std::unique_lock<std::mutex> Guard(Lock);
    // The predicate is tested under the lock, so a finish signalled before the wait begins is not
    // missed.
    if (!Finished.wait_for(Guard, std::chrono::seconds(3), [&] { return Over; })) {
      SDL_Event Wake{};
      Wake.type = SDL_USEREVENT;
      SDL_PushEvent(&Wake);
    }
  });
  Scene().FrameCount = 0;
  auto Begin = std::chrono::steady_clock::now();
  for (int I = 0; I < 10; ++I) Application.HandleMessage();
  auto Took = std::chrono::steady_clock::now() - Begin;
  {
    // The guard is confined to this block because the watchdog needs the mutex to return, and join
    // would otherwise block forever.
    std::lock_guard<std::mutex> Guard(Lock);
    Over = true;
  }
  Finished.notify_all();
  Watchdog.join();
  EXPECT_LT(Took, std::chrono::seconds(2));
  // Two of the ten passes may go to messages instead of frames.
  EXPECT_GE(Scene().FrameCount, 8);
  EXPECT_GT(Scene().CurrentTime, 0.0f);
  EXPECT_FALSE(ContextIsCurrent());
}

TEST(FrameLoop, AnExceptionInAFrameReachesTheHandlerAndTheLoopGoesOn) {
  StartProgram();
  std::vector<std::string> Shown;
  Application.OnException = [&](TObject*, const std::exception& E) { Shown.push_back(E.what()); };
  HDC Saved = Form1->WindowDC;
  Form1->WindowDC = nullptr;  // the next frame's activation fails
  Scene().FrameCount = 0;
  Form1->FPSTimer->SetEnabled(false);
  Application.ProcessMessages();
  // The failed pass leaves Done true, so the loop waits: wake it.
  std::thread Waker([] {
    // The pause lets the loop enter its wait first. The check below asks for 250 ms, not 300, as
    // the clock starts only after this thread does.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event Wake{};
    Wake.type = SDL_USEREVENT;
    SDL_PushEvent(&Wake);
  });
  auto Begin = std::chrono::steady_clock::now();
  Application.HandleMessage();
  auto Waited = std::chrono::steady_clock::now() - Begin;
  Waker.join();
  EXPECT_GE(Waited, std::chrono::milliseconds(250)) << "after a failed frame the loop waits";
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "DC must not be 0");
  EXPECT_EQ(Scene().FrameCount, 0);

  Form1->WindowDC = Saved;
  // Two passes, since one may be spent on a message still queued.
  Application.HandleMessage();
  Application.HandleMessage();
  EXPECT_GE(Scene().FrameCount, 1) << "the loop goes on drawing";
  EXPECT_EQ(Shown.size(), 1u);
  // The handler refers to the local Shown and must be gone before that vector is.
  Application.OnException = nullptr;
}

TEST(FrameLoop, TheTimerWritesTheFrameRateIntoTheCaption) {
  StartProgram();
  const std::regex Pattern("^Kelvarin - Beispielprogramm \\[[0-9]+fps\\]$");
  // The timer fires once a second, so five seconds leave room for a slow machine and still end the
  // loop if no caption comes.
  auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::regex_match(Form1->Caption(), Pattern) && std::chrono::steady_clock::now() < Until)
    Application.HandleMessage();
  EXPECT_TRUE(std::regex_match(Form1->Caption(), Pattern)) << Form1->Caption();
}

TEST(FrameLoop, WithoutAContextTheLoopSkipsTheFrame) {
  TForm1 Form;
  // Preset to true, so the check shows that the handler returned without asking for another frame.
  bool Done = true;
  Form.ApplicationEvents1Idle(&Form, Done);
  EXPECT_TRUE(Done);
  EXPECT_EQ(Form.Scene.FrameCount, 0);
  EXPECT_EQ(Form.RenderContext, nullptr);
}

TEST(Keyboard, TypedTextArrivesAsEightBitCharacters) {
  Application.Initialize();
  TForm* Form = nullptr;
  Application.CreateForm(Form);
  std::string Keys;
  Form->OnKeyPress = [&](TObject*, char& Key) { Keys.push_back(Key); };
  (void)Form->Handle();
  SDL_Event Text{};
  Text.type = SDL_TEXTINPUT;
  Text.text.windowID = Form->WindowID();
  // The literal is split because a hex escape takes in every hex digit after it: a C directly
  // behind \xAC would become part of the number. In UTF-8, C3 A4 is U+00E4 and fits in one byte as
  // E4, while E2 82 AC is U+20AC and is dropped without losing the C behind it.
  std::strcpy(Text.text.text, "c\xC3\xA4\xE2\x82\xAC" "C");  // c, a-umlaut, euro sign, C
  SDL_PushEvent(&Text);
  Application.ProcessMessages();
  EXPECT_EQ(Keys, std::string("c\xE4" "C")) << "the euro sign has no 8-bit character";
}
