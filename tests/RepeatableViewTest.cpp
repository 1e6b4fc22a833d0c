// A view that comes out the same every time: --turn (the player's heading),
// --camera (the view as the camera line prints it, given back), --backdrop
// (the player alone before a plain colour), and h (the player turned to
// face the camera). Real GL on the headless driver, with the sample data.
#include "CommandLine.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "Viewer.h"
#include "ViewerToolsSupport.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

using input::Drag;
using input::Push;
using input::Type;
using input::Wheel;
using viewer_tools::Placement;
using viewer_tools::Said;

// The last camera line among Lines, without its "camera: ".
std::string LastCameraLine(const std::string& Lines) {
  const std::size_t At = Lines.rfind("camera: ");
  if (At == std::string::npos) return {};
  return Lines.substr(At + 8, Lines.find('\n', At) - At - 8);
}

// The line's numbers as --camera takes them: in its order, up to the eye
// held in the room, which follows from them.
std::string CameraNumbers(std::string Line) {
  if (const std::size_t Eye = Line.find(", eye held"); Eye != std::string::npos) Line.erase(Eye);
  const std::regex Number("(-?[0-9][0-9.e+-]*)");
  std::string Numbers;
  for (auto It = std::sregex_iterator(Line.begin(), Line.end(), Number); It != std::sregex_iterator(); ++It)
    Numbers += (Numbers.empty() ? "" : ",") + It->str();
  return Numbers;
}

// While it lives, the keys in Held read as held down, the rest as up.
class THeldKeys {
public:
  explicit THeldKeys(std::vector<int> Held) : Held_(std::move(Held)) {
    SetKeyStateSource([this](int VirtualKey) {
      for (int Key : Held_)
        if (Key == VirtualKey) return std::int16_t(std::uint16_t(0x8000));
      return std::int16_t{0};
    });
  }
  ~THeldKeys() { SetKeyStateSource(nullptr); }
  THeldKeys(const THeldKeys&) = delete;
  THeldKeys& operator=(const THeldKeys&) = delete;

private:
  std::vector<int> Held_;
};

// The sample data in a folder of the test's own, a small window.
class RepeatableView : public viewer_tools::TSampleRoomTest {
protected:
  void SetUp() override {
    TSampleRoomTest::SetUp();
    Options.ClientWidth = 240;
    Options.ClientHeight = 180;
    Options.SizeChosen = true;
    Options.Keys = " .";  // a pose that holds
  }
};

// The angle in degrees, about the vertical, between where the player
// looks (its model's +x, placed in the room) and the eye of the last frame.
double LookOffEye() {
  const std::array<double, 16> M = Placement();
  const std::array<double, 3> Eye = EyeOfMatrix(Camera().data());
  const double LookX = M[0], LookZ = M[2];
  const double ToX = Eye[0] - M[12], ToZ = Eye[2] - M[14];
  const double Cross = LookX * ToZ - LookZ * ToX, Dot = LookX * ToX + LookZ * ToZ;
  return std::abs(std::atan2(Cross, Dot)) * 180 / std::numbers::pi;
}

}  // namespace

// ---------------------------------------------------------------- --turn

TEST_F(RepeatableView, TurnGivesThePictureOfHomeOrEndHeldAsManyFrames) {
  struct TCase {
    int Key;
    int Frames;
    const char* Turn;
  } Cases[] = {{VK_HOME, 37, "37"}, {VK_END, 90, "-90"}, {VK_HOME, 180, "180"}, {VK_END, 1, "-1"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Turn);
    Start();
    {
      const THeldKeys Held({C.Key});
      for (int I = 0; I < C.Frames; ++I) ApplyHeldKeys(Scene());
    }
    const TFrame Held = DrawFrame();
    const float Yaw = Scene().ModelYaw;

    const TCommandLineResult Parsed = ParseCommandLine({"--turn", C.Turn});
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed));
    Options.TurnChosen = std::get<TCommandLine>(Parsed).Viewer.TurnChosen;
    Options.Turn = std::get<TCommandLine>(Parsed).Viewer.Turn;
    Start();
    EXPECT_EQ(Scene().ModelYaw, Yaw);
    const TFrame Given = DrawFrame();
    EXPECT_TRUE(Given.Colour == Held.Colour) << "--turn " << C.Turn << " draws another picture";
    Options.TurnChosen = false;
    Options.Turn = 0;
  }
  // Without the option the heading is the program's own.
  Start();
  EXPECT_EQ(Scene().ModelYaw, 0.0f);
}

// ---------------------------------------------------------------- --camera

// Each way the camera moves prints a line; its numbers, given back, show
// the very same camera and picture, byte for byte.
TEST_F(RepeatableView, TheNumbersOfACameraLineGivenBackDrawTheSamePicture) {
  const std::vector<std::pair<const char*, std::function<void()>>> Moves = {
      {"framed", [] { Type("z"); DrawFrame(); }},
      {"turned and tilted", [] { Drag(SDL_BUTTON_LEFT, 10, 10, 83, 47); }},
      {"turned past 360", [] { Drag(SDL_BUTTON_LEFT, 10, 10, 170, 10); }},
      {"turned below 0", [] {
         for (int I = 0; I < 4; ++I) Drag(SDL_BUTTON_LEFT, 200, 10, 0, 10);
       }},
      {"nearer", [] { Push(Wheel(3)); }},
      {"panned", [] { Drag(SDL_BUTTON_RIGHT, 100, 100, 137, 71); }},
      {"framed, turned, panned", [] {
         Type("z");
         DrawFrame();
         Drag(SDL_BUTTON_LEFT, 0, 0, 31, -13);
         Drag(SDL_BUTTON_MIDDLE, 50, 50, 61, 43);
       }},
      {"eye held in the room", [] { Drag(SDL_BUTTON_RIGHT, 0, 0, 900, 0); Drag(SDL_BUTTON_LEFT, 0, 0, 0, 120); }},
      {"turned by Page Down, then framed", [] {
         {
           const THeldKeys Held({VK_NEXT});
           for (int I = 0; I < 50; ++I) ApplyHeldKeys(Scene());
         }
         Type("z");
         DrawFrame();
       }},
  };
  for (const auto& [Name, Move] : Moves) {
    SCOPED_TRACE(Name);
    Options.CameraChosen = false;
    Start();
    DrawFrame();
    const std::string Line = LastCameraLine(Said(Move));
    ASSERT_FALSE(Line.empty()) << "no camera line";
    const TFrame Moved = DrawFrame();
    const std::vector<double> Matrix = Camera();

    const std::string Numbers = CameraNumbers(Line);
    const TCommandLineResult Parsed = ParseCommandLine({"--camera", Numbers});
    const auto* Error = std::get_if<TCommandLineError>(&Parsed);
    ASSERT_EQ(Error, nullptr) << Numbers << ": " << Error->Message;
    Options.CameraChosen = true;
    Options.Camera = std::get<TCommandLine>(Parsed).Viewer.Camera;
    Start();
    // The first frame draws the reflection in the colour start-up leaves,
    // every later one in the mirror's: a later one, as above.
    DrawFrame();
    const TFrame Given = DrawFrame();
    EXPECT_EQ(Camera(), Matrix) << Line << "\n--camera " << Numbers;
    EXPECT_TRUE(Given.Colour == Moved.Colour) << Line << "\n--camera " << Numbers;
  }
  Options.CameraChosen = false;
}

TEST_F(RepeatableView, TheStartViewGivenBackIsTheStartPicture) {
  Start();
  const TFrame Own = DrawFrame();
  const std::vector<double> Matrix = Camera();
  Options.CameraChosen = true;
  Options.Camera = TCameraView{325, 10, 25};
  Start();
  const TFrame Given = DrawFrame();
  EXPECT_EQ(Camera(), Matrix);
  EXPECT_TRUE(Given.Colour == Own.Colour);
  // z goes on from the view given, and 0 still brings the program's start.
  Options.Camera = TCameraView{145, -20, 12};
  Start();
  DrawFrame();
  EXPECT_NE(Camera(), Matrix);
  EXPECT_EQ(Said([] { Type("0"); }), "camera: start view\n");
  DrawFrame();
  EXPECT_EQ(Camera(), Matrix);
}

// The numbers of the lines read back as the floats the camera holds, and
// those that %g printed exactly before print as they did.
TEST(CameraLineNumbers, ReadBackAsTheSameFloatAndKeepTheShortFormsThatWereExact) {
  const std::pair<float, const char*> Cases[] = {
      {325, "325"}, {10, "10"}, {25, "25"}, {0.5f, "0.5"}, {-7, "-7"}, {0, "0"}, {8.86145f, "8.86145"},
      {1.925f, "1.925"}, {std::nextafter(1.925f, 2.0f), "1.9250001"}, {0.1f, "0.1"}, {1e-7f, "1e-07"},
      {123456792.0f, "1.2345679e+08"}, {100000, "100000"}, {1e6f, "1e+06"}, {2.85f, "2.85"}};
  for (const auto& [Value, Text] : Cases) EXPECT_EQ(ExactNumber(Value), Text) << Value;
  std::mt19937 Random(7);
  for (int I = 0; I < 20000; ++I) {
    const std::uint32_t Bits = Random();
    float Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    if (!std::isfinite(Value)) continue;
    const std::string Text = ExactNumber(Value);
    float Back = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Back);
    ASSERT_EQ(Error, std::errc()) << Text;
    ASSERT_EQ(End, Text.data() + Text.size()) << Text;
    ASSERT_EQ(std::memcmp(&Back, &Value, sizeof Value), 0) << Text;
  }
}

// ---------------------------------------------------------------- --backdrop

TEST_F(RepeatableView, TheBackdropShowsThePlayerAloneBeforeItsColour) {
  // The room without its walls, the mirror's surface on: the player as the
  // room's frame draws it, and its reflection.
  Options.Keys = " .r";
  Start();
  DrawFrame();
  const TFrame Room = DrawFrame();

  Options.Keys = " .";
  Options.BackdropChosen = true;
  Options.Backdrop = TColour{32, 64, 96};
  Start();
  DrawFrame();
  const TFrame Plain = DrawFrame();
  SavePicture("view-backdrop", Plain);
  const TRGBA Colour{32, 64, 96, Plain.Colour[0].a};
  std::size_t Drawn = 0, RoomDrawn = 0;
  for (std::size_t I = 0; I < Plain.Colour.size(); ++I) {
    EXPECT_EQ(Plain.Stencil[I], 0) << "a stencil mask at " << I;
    if (Room.Depth[I] < 1.0f) ++RoomDrawn;
    if (Plain.Depth[I] < 1.0f) {
      ++Drawn;
      // The direct player, drawn as before the mirror.
      EXPECT_EQ(Room.Depth[I], Plain.Depth[I]) << I;
      const TRGBA A = Plain.Colour[I], B = Room.Colour[I];
      EXPECT_TRUE(A.r == B.r && A.g == B.g && A.b == B.b) << I << ": " << A << " before the mirror " << B;
    } else {
      // No room, no mirror, no reflection: the colour where nothing is drawn.
      const TRGBA A = Plain.Colour[I];
      if (!(A.r == Colour.r && A.g == Colour.g && A.b == Colour.b)) {
        ADD_FAILURE() << "pixel " << I << " is " << A;
        break;
      }
    }
  }
  EXPECT_GT(Drawn, 500u) << "the player";
  // The mirror quad and the reflection drawn before the mirror are gone.
  EXPECT_GT(RoomDrawn, Drawn + 2000);

  // The switches still switch and say so, and show nothing.
  EXPECT_EQ(Said([] { Type("r"); }), "room: off\n");
  EXPECT_TRUE(DrawFrame().Colour == Plain.Colour);
  Options.BackdropChosen = false;
}

// ---------------------------------------------------------------- h

// h turns the player, in the next frame, so that its model's +x (where it
// looks) points at the eye, from any camera and place; the line names the
// heading as --turn takes it.
TEST_F(RepeatableView, HTurnsThePlayerToFaceTheCamera) {
  const std::vector<std::pair<const char*, std::function<void()>>> Views = {
      {"the start view", [] {}},
      {"turned and tilted", [] { Drag(SDL_BUTTON_LEFT, 10, 10, 150, 70); }},
      {"beside the mirror", [] { Type("pp"); }},
      {"framed first", [] { Type("z"); }},
      {"eye held in the room", [] { Drag(SDL_BUTTON_RIGHT, 0, 0, 900, 0); Drag(SDL_BUTTON_LEFT, 0, 0, 200, 120); }},
  };
  for (const auto& [Name, View] : Views) {
    SCOPED_TRACE(Name);
    Start();
    View();
    DrawFrame();
    EXPECT_GT(LookOffEye(), 1.0) << "the player faced the camera already";
    EXPECT_EQ(Said([] { Type("h"); }), "") << "turned in the next frame";
    const std::string Line = Said([] { DrawFrame(); });
    std::smatch Heading;
    ASSERT_TRUE(std::regex_match(Line, Heading, std::regex("player: heading ([-0-9.e+]+), facing the camera\n"))) << Line;
    EXPECT_LT(LookOffEye(), 1e-3);
    const float Yaw = Scene().ModelYaw;
    EXPECT_GE(Yaw, 0.0f);
    EXPECT_LT(Yaw, 360.0f);
    // The heading printed is the one --turn gives.
    const TCommandLineResult Parsed = ParseCommandLine({"--turn", Heading[1].str()});
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed));
    EXPECT_EQ(std::get<TCommandLine>(Parsed).Viewer.Turn, Yaw);
    // Pressed again, nothing changes but the line.
    Type("h");
    EXPECT_EQ(Said([] { DrawFrame(); }), Line);
  }
  // With z in the same frame, before or after it: framed first, then
  // turned to the framed eye.
  for (const char* Keys : {"hz", "zh"}) {
    SCOPED_TRACE(Keys);
    Start();
    Type(Keys);
    const std::string Lines = Said([] { DrawFrame(); });
    EXPECT_EQ(Lines.find("camera: "), 0u) << Lines;
    EXPECT_NE(Lines.find("\nplayer: heading "), std::string::npos) << Lines;
    EXPECT_LT(LookOffEye(), 1e-3);
  }
}
