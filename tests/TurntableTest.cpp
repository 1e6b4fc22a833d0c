// The turntable: its command line, the animated WebP writer read back with
// libwebp's demuxer, the pose of each frame, and a whole run drawn.
#include "CommandLine.h"
#include "SampleData.h"
#include "TestSupport.h"
#include "Turntable.h"
#include "Viewer.h"
#include "WebPAnimation.h"
#include "kelvarin_main.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An animated WebP as a viewer reads it: each frame's duration and
// bitstream kind (the demuxer), each whole canvas as RGBA, top row first
// (the animation decoder).
struct TReadBack {
  // Stays false when libwebp refuses the bytes, which includes a file that could not be opened.
  // True means that both the demuxer and the decoder took the file, not that all its frames
  // decoded, so tests check Frames.size() as well.
  bool Read = false;
  int Width = 0, Height = 0;
  // The WebP loop count, where 0 means for ever.
  std::uint32_t Loop = 1;
  // In milliseconds, one entry per frame stored in the file. That can be fewer than the pictures
  // given to the writer, because like neighbours are merged.
  std::vector<int> Durations;
  std::vector<int> Formats;  // 1 lossy, 2 lossless
  std::vector<std::vector<std::uint8_t>> Frames;
};

// Reads the same bytes twice: first the demuxer walks the stored frames, then the animation
// decoder builds the whole canvases. If the second step cannot start, the loop count and durations
// are already filled in but Read is still false.
TReadBack ReadWebP(const std::string& File) {
  TReadBack Back;
  std::ifstream In(File, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A missing file
  // gives an empty string, which the demuxer then refuses.
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // Data only points into Bytes, and neither the demuxer nor the decoder copies it, so Bytes must
  // live until both are deleted.
  WebPData Data{reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()};
  WebPDemuxer* Demux = WebPDemux(&Data);
  if (!Demux) return Back;
  Back.Loop = WebPDemuxGetI(Demux, WEBP_FF_LOOP_COUNT);
  WebPIterator It;
  // The demuxer counts frames from 1; asking for frame 0 would give the last one.
  if (WebPDemuxGetFrame(Demux, 1, &It)) {
    do {
      Back.Durations.push_back(It.duration);
      WebPBitstreamFeatures Features;
      // An unreadable bitstream is noted as -1, which matches neither expected kind, so the test
      // fails at that frame instead of reading an unset Features.
      Back.Formats.push_back(WebPGetFeatures(It.fragment.bytes, It.fragment.size, &Features) == VP8_STATUS_OK
                                 ? Features.format
                                 : -1);
    } while (WebPDemuxNextFrame(&It));
    // The iterator has to be released before the demuxer it came from is deleted.
    WebPDemuxReleaseIterator(&It);
  }
  WebPDemuxDelete(Demux);
  WebPAnimDecoderOptions Options;
  WebPAnimDecoderOptionsInit(&Options);
  Options.color_mode = MODE_RGBA;
  WebPAnimDecoder* Decoder = WebPAnimDecoderNew(&Data, &Options);
  if (!Decoder) return Back;
  WebPAnimInfo Info;
  WebPAnimDecoderGetInfo(Decoder, &Info);
  Back.Width = int(Info.canvas_width), Back.Height = int(Info.canvas_height);
  while (WebPAnimDecoderHasMoreFrames(Decoder)) {
    std::uint8_t* RGBA = nullptr;
    int Timestamp = 0;
    // A frame that fails to decode ends the loop with Read still set to true below; the short
    // Frames list is what shows it.
    if (!WebPAnimDecoderGetNext(Decoder, &RGBA, &Timestamp)) break;
    // The canvas belongs to the decoder, which reuses it for the next frame, so it is copied here.
    // The size_t cast comes first so that the product is not worked out in int.
    Back.Frames.emplace_back(RGBA, RGBA + std::size_t(Back.Width) * Back.Height * 4);
  }
  WebPAnimDecoderDelete(Decoder);
  Back.Read = true;
  return Back;
}

// RGBA bottom row first (as GL reads it) turned top row first.
std::vector<std::uint8_t> TopFirst(const std::vector<std::uint8_t>& RGBA, int Width, int Height) {
  std::vector<std::uint8_t> Out(RGBA.size());
  const std::size_t Stride = std::size_t(Width) * 4;
  // Row Y comes from row Height - 1 - Y: with 23 rows, row 0 is filled from row 22 and row 22 from
  // row 0. The buffer must hold Width * Height * 4 bytes without padding between rows.
  for (int Y = 0; Y < Height; ++Y) std::memcpy(&Out[Y * Stride], &RGBA[(Height - 1 - Y) * Stride], Stride);
  return Out;
}

// Pixels whose RGB differ.
std::size_t RGBDiffering(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B) {
  // Alpha is left out of the comparison. The loop runs over the pixels both buffers have, and each
  // comparison adds 0 or 1.
  std::size_t N = 0;
  for (std::size_t I = 0; I + 3 < A.size() && I + 3 < B.size(); I += 4)
    N += A[I] != B[I] || A[I + 1] != B[I + 1] || A[I + 2] != B[I + 2];
  // Pixels that one buffer has and the other lacks count as differing, so a picture of the wrong
  // size cannot pass as equal. For 16 x 16 against 16 x 15 that is (1024 - 960) / 4 = 16.
  return N + (A.size() > B.size() ? A.size() - B.size() : B.size() - A.size()) / 4;
}

// A picture of W x H, opaque, bottom row first, unlike for each Seed: a
// gradient, a flat block and a block that moves with the seed.
std::vector<std::uint8_t> Picture(int W, int H, int Seed) {
  std::vector<std::uint8_t> RGBA(std::size_t(W) * H * 4);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      std::uint8_t* P = &RGBA[(std::size_t(Y) * W + X) * 4];
      // The block is 8 wide and 6 high and starts 3 pixels further right for each seed: seed 2
      // covers X from 6 to 13. Without this shift the encoder would merge neighbouring pictures
      // and the frame counts would not hold.
      const bool Block = X >= Seed * 3 && X < Seed * 3 + 8 && Y < 6;
      // The cast wraps past 255: X = 37 gives 259, stored as 3.
      P[0] = Block ? 255 : std::uint8_t(X * 7);
      P[1] = Block ? 0 : std::uint8_t(Y * 11 + X);
      P[2] = X < W / 3 ? 255 : std::uint8_t(X ^ Y);
      P[3] = 255;
    }
  return RGBA;
}

}  // namespace

// ---------------------------------------------------------------- the writer

TEST(WebPAnimationTest, FramesReadBackAsGivenTopRowFirstLosslessOrLossy) {
  TTempDir Dir;
  struct TCase {
    int Width, Height, Frames;
    // Empty asks for lossless. 0 is a real quality and means lossy, so the value must be tested
    // for presence and not for being nonzero.
    std::optional<int> Quality;
  };
  // The sizes include odd sides and a single pixel, and the qualities are both ends of the range.
  for (const TCase C : {TCase{37, 23, 3, std::nullopt}, TCase{1, 1, 1, std::nullopt}, TCase{64, 40, 4, 0},
                        TCase{64, 40, 2, 100}}) {
    SCOPED_TRACE(std::to_string(C.Width) + " x " + std::to_string(C.Height) + ", " + std::to_string(C.Frames) +
                 " frames, " + (C.Quality ? "quality " + std::to_string(*C.Quality) : "lossless"));
    TWebPAnimation Animation(C.Width, C.Height, 50, C.Quality);
    std::vector<std::vector<std::uint8_t>> Given;
    for (int K = 0; K < C.Frames; ++K) {
      Given.push_back(Picture(C.Width, C.Height, K));
      Animation.AddFrame(Given.back());
    }
    EXPECT_EQ(Animation.Frames(), C.Frames);
    const std::string File = Dir.File("a.webp");
    // The cases share one file name, so Write must replace what the case before left there; the
    // size checks below would notice an old file.
    Animation.Write(File);
    const TReadBack Back = ReadWebP(File);
    ASSERT_TRUE(Back.Read);
    EXPECT_EQ(Back.Width, C.Width);
    EXPECT_EQ(Back.Height, C.Height);
    // This has to stop the test, since the loop below indexes Back.Frames by K.
    ASSERT_EQ(Back.Frames.size(), std::size_t(C.Frames));
    // One frame makes a still picture, which has no duration and is shown once.
    EXPECT_EQ(Back.Loop, C.Frames > 1 ? 0u : 1u) << "loops for ever";
    EXPECT_EQ(Back.Durations, std::vector<int>(std::size_t(C.Frames), C.Frames == 1 ? 0 : 50));
    for (int K = 0; K < C.Frames; ++K) {
      EXPECT_EQ(Back.Formats[K], C.Quality ? 1 : 2) << "frame " << K;
      // Lossy coding changes pixel values, so for those cases the kind, size, count and timing are
      // checked but not the colours.
      if (!C.Quality) {
        EXPECT_EQ(RGBDiffering(Back.Frames[K], TopFirst(Given[K], C.Width, C.Height)), 0u) << "frame " << K;
      }
    }
  }
}

// The encoder shows a frame like the one before it by lengthening that
// one: the file then has fewer frames, and the time is the same.
TEST(WebPAnimationTest, AFrameLikeTheOneBeforeLengthensIt) {
  TTempDir Dir;
  TWebPAnimation Animation(16, 16, 50, std::nullopt);
  // Three pictures of 50 ms each: the second equals the first and is folded into it, giving 50 +
  // 50 = 100, and the third keeps its own 50. The total stays 150 ms.
  for (const int Seed : {0, 0, 1}) Animation.AddFrame(Picture(16, 16, Seed));
  Animation.Write(Dir.File("a.webp"));
  const TReadBack Back = ReadWebP(Dir.File("a.webp"));
  ASSERT_TRUE(Back.Read);
  EXPECT_EQ(Back.Durations, (std::vector<int>{100, 50}));
}

TEST(WebPAnimationTest, RaisesForAShortBufferNoFrameAndAFileThatCannotBeWritten) {
  TTempDir Dir;
  EXPECT_EQ(MessageOf([] { TWebPAnimation(0, 4, 50, std::nullopt); }), "Fehler bei Bereichsprüfung");
  // A WebP side is at most 16383 pixels, so 16384 is the first width refused.
  EXPECT_EQ(MessageOf([] { TWebPAnimation(16384, 4, 50, std::nullopt); }), "Fehler bei Bereichsprüfung");
  TWebPAnimation Animation(4, 4, 50, std::nullopt);
  // 4 x 3 pixels are 48 bytes where the 4 x 4 canvas needs 64. The refused picture must not count
  // as a frame, which the next check relies on.
  EXPECT_EQ(MessageOf([&] { Animation.AddFrame(Picture(4, 3, 0)); }), "Fehler bei Bereichsprüfung");
  EXPECT_EQ(MessageOf([&] { Animation.Write(Dir.File("none.webp")); }), "no frame to write");
  EXPECT_FALSE(fs::exists(Dir.File("none.webp")));
  // The same object goes on working after a refused frame and a failed Write.
  Animation.AddFrame(Picture(4, 4, 0));
  EXPECT_EQ(MessageOf([&] { Animation.Write(Dir.File("missing/a.webp")); }), "Datei nicht gefunden");
  // A file that takes no byte: the device stays as it is.
  const fs::path Full = Dir.Path() / "full.webp";
  // Opening /dev/full succeeds but writing to it fails for lack of space, so this reaches the
  // write error and not the open error tested above.
  fs::create_symlink("/dev/full", Full);
  TWebPAnimation Again(4, 4, 50, std::nullopt);
  Again.AddFrame(Picture(4, 4, 0));
  EXPECT_EQ(MessageOf([&] { Again.Write(Full.string()); }), "Zu wenig Speicherplatz");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// ---------------------------------------------------------------- the command line

TEST(TurntableCommandLine, TheFileFramesQualityAndTheHeldTime) {
  TTempDir Dir;
  const std::string File = Dir.File("turn.webp");
  struct TCase {
    std::vector<std::string> Args;
    int Frames;
    std::optional<int> Quality;
    double Time;
  };
  // Options may come in any order and as "--name value" or "--name=value". Without --frames there
  // are 72, and "075" is read as decimal 75, not as octal.
  for (const TCase& C : {TCase{{"--turntable", File}, 72, std::nullopt, 0},
                         TCase{{"--turntable=" + File, "--frames", "10"}, 10, std::nullopt, 0},
                         TCase{{"--frames=1", "--turntable", File, "--time", "2.5"}, 1, std::nullopt, 2.5},
                         TCase{{"--turntable", File, "--quality", "0"}, 72, 0, 0},
                         TCase{{"--quality=100", "--turntable", File}, 72, 100, 0},
                         TCase{{"--turntable", File, "--quality", "075"}, 72, 75, 0}}) {
    std::string Shown;
    for (const std::string& Arg : C.Args) Shown += " " + Arg;
    SCOPED_TRACE("kelvarin" + Shown);
    const TCommandLineResult Result = ParseCommandLine(C.Args);
    // The message after << is evaluated only when the assertion fails. On success the variant
    // holds no error, and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Result)) << std::get<TCommandLineError>(Result).Message;
    const TCommandLine& Got = std::get<TCommandLine>(Result);
    EXPECT_EQ(fs::path(Got.Turntable), fs::path(File));
    EXPECT_TRUE(Got.Screenshot.empty());
    EXPECT_EQ(Got.Frames, C.Frames);
    EXPECT_EQ(Got.Quality, C.Quality);
    // The frames are posed as --time poses them, from 0 without it.
    EXPECT_TRUE(Got.Viewer.TimeHeld);
    EXPECT_EQ(Got.Viewer.Time, C.Time);
    EXPECT_TRUE(Got.Notes.empty());
  }
  EXPECT_FALSE(fs::exists(File)) << "the writability probe left a file behind";

  // Options without effect give notes, not an error. The notes come with --frames first although
  // --quality was given first, so their order is not that of the arguments.
  const TCommandLineResult Alone = ParseCommandLine({"--quality", "50", "--frames", "3"});
  ASSERT_TRUE(std::holds_alternative<TCommandLine>(Alone));
  EXPECT_EQ(std::get<TCommandLine>(Alone).Notes,
            (std::vector<std::string>{"--frames has no effect without --screenshot or --turntable",
                                      "--quality has no effect without --turntable"}));
  EXPECT_FALSE(std::get<TCommandLine>(Alone).Viewer.TimeHeld) << "no turntable, no held time";
}

TEST(TurntableCommandLine, BadValuesGiveOneLineNamingTheOption) {
  TTempDir Dir;
  const std::string File = Dir.File("turn.webp");
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
  };
  // ".WEBP" fails for its missing name and not for its ending, so the ending is compared without
  // regard to case. /sys exists but lets nobody create files, root included, which gives a
  // dependable "Permission denied". A repeated --quality is an error even without --turntable,
  // where a single one would give just a note.
  for (const TCase& C : {
           TCase{{"--turntable", File, "--quality", "101"}, "--quality: \"101\" is no number from 0 to 100"},
           TCase{{"--turntable", File, "--quality", "-1"}, "--quality: \"-1\" is no number from 0 to 100"},
           TCase{{"--turntable", File, "--quality", "7.5"}, "--quality: \"7.5\" is no number from 0 to 100"},
           TCase{{"--turntable", File, "--quality", "+7"}, "--quality: \"+7\" is no number from 0 to 100"},
           TCase{{"--turntable", File, "--quality="}, "--quality: the value is empty"},
           TCase{{"--turntable", File, "--quality"}, "--quality: needs a value (N)"},
           TCase{{"--turntable", Dir.File("turn.png")}, "--turntable: \"" + Dir.File("turn.png") + "\" does not end in \".webp\""},
           TCase{{"--turntable", Dir.File("turn.WebP.gif")},
                 "--turntable: \"" + Dir.File("turn.WebP.gif") + "\" does not end in \".webp\""},
           TCase{{"--turntable", Dir.File(".WEBP")}, "--turntable: \"" + Dir.File(".WEBP") + "\" has no file name before \".webp\""},
           TCase{{"--turntable", Dir.Path().string() + "/"}, "--turntable: \"" + Dir.Path().string() + "/\" does not end in \".webp\""},
           TCase{{"--turntable", Dir.File("missing/a.webp")},
                 "--turntable: the folder \"" + Dir.File("missing") + "\" does not exist"},
           TCase{{"--turntable", "/sys/a.webp"}, "--turntable: cannot write \"/sys/a.webp\": Permission denied"},
           TCase{{"--turntable", File, "--screenshot", Dir.File("a.png")}, "--turntable: does not go with --screenshot"},
           TCase{{"--turntable", File, "--turntable", File}, "--turntable: given twice"},
           TCase{{"--quality", "1", "--quality", "2"}, "--quality: given twice"},
       }) {
    std::string Shown;
    for (const std::string& Arg : C.Args) Shown += " " + Arg;
    SCOPED_TRACE("kelvarin" + Shown);
    const TCommandLineResult Result = ParseCommandLine(C.Args);
    const auto* Error = std::get_if<TCommandLineError>(&Result);
    ASSERT_NE(Error, nullptr) << "accepted";
    EXPECT_EQ(Error->Message, C.Message);
  }
  // Several cases pair a writable File with a later mistake; these must not leave the file behind
  // either.
  EXPECT_FALSE(fs::exists(File));
}

// ---------------------------------------------------------------- the pose of each frame

TEST(TurntablePlanTest, EachFramesTurnAndTimeFromItsNumberAlone) {
  struct TCase {
    int Frames;
    float StartYaw;
    double StartTime;
    int K;
    float Yaw;
    double Time;
  };
  // The yaw is the start yaw plus K * 360 / Frames, the time the start time plus K * 0.05 s. Frame
  // 18 of 72 gives 18 * 5 = 90 degrees and 0.9 s. The last, 71, stops at 355, so the loop does not
  // show the first pose twice.
  for (const TCase& C : {TCase{72, 0, 0, 0, 0, 0}, TCase{72, 0, 0, 18, 90, 0.9}, TCase{72, 0, 0, 71, 355, 3.55},
                         TCase{7, 10, 0.7, 3, float(10 + 3 * 360.0 / 7), 0.85},
                         TCase{1, -45, 1e6, 0, -45, 1e6}}) {
    SCOPED_TRACE(std::to_string(C.K) + " of " + std::to_string(C.Frames));
    // The plan takes the time before the yaw, the reverse of TCase.
    const TTurntablePlan Plan{C.Frames, C.StartTime, C.StartYaw};
    EXPECT_EQ(TurntableYaw(Plan, C.K), C.Yaw);
    EXPECT_DOUBLE_EQ(TurntableTime(Plan, C.K), C.Time);
  }
}

namespace {

// GoogleTest builds a new fixture for each test, so folder and options start fresh. SetUp does not
// start the program: the tests do that themselves, after any change to Options.
class Turntable : public ::testing::Test {
protected:
  TTempDir Dir;
  TViewerOptions Options;
  void SetUp() override {
    sample::WriteRoomTextures(Dir.Path().string());
    sample::WriteSamplePlayer(Dir.Path().string());
    Options.ClientWidth = 200;
    Options.ClientHeight = 150;
    Options.SizeChosen = true;
    Options.LegsRow = 15;  // LEGS_RUN: the legs move from frame to frame
    Options.TimeHeld = true;  // as --turntable sets it
  }
};

// The comparisons are exact, floats included: both poses must come from the same arithmetic on the
// same time.
void ExpectSameState(const TAnimState& A, const TAnimState& B) {
  EXPECT_EQ(A.CurrentFrame, B.CurrentFrame);
  EXPECT_EQ(A.NextFrame, B.NextFrame);
  EXPECT_EQ(A.Interpolation, B.Interpolation);
  EXPECT_EQ(A.LastTime, B.LastTime);
}

}  // namespace

// Frame K stands where --time would put the legs and the torso at its
// time, turned by its share of the circle, with the clock held there,
// whatever frame was posed before it.
TEST_F(Turntable, AFramesPoseIsTheTimesPoseTurned) {
  Options.Time = 0.3;
  StartProgram(Dir.Path(), Options);
  const TTurntablePlan Plan = PlanTurntable(Scene(), 8);
  EXPECT_EQ(Plan.StartTime, 0.3);
  EXPECT_EQ(Plan.StartYaw, 0.0f);
  // Frame 5 is posed first, so anything frame 2 carried over from an earlier pose would show in
  // the checks below.
  PoseTurntableFrame(Scene(), Plan, 5);
  PoseTurntableFrame(Scene(), Plan, 2);
  // Eight frames are 45 degrees apart, so frame 2 stands at 2 * 45.
  EXPECT_EQ(Scene().ModelYaw, 90.0f);
  EXPECT_TRUE(Scene().Viewer.PoseHeld);
  EXPECT_EQ(AnimationTime(Scene()), 0.4f);
  // Copies, since PosePlayerAt overwrites the player's state on the next line.
  const TAnimState Legs = Scene().Player.Lower.Anim, Torso = Scene().Player.Upper.Anim;
  PosePlayerAt(Scene().Player, 0.3 + 0.1);
  ExpectSameState(Legs, Scene().Player.Lower.Anim);
  ExpectSameState(Torso, Scene().Player.Upper.Anim);
  PoseTurntableFrame(Scene(), Plan, 3);
  EXPECT_NE(Scene().Player.Lower.Anim.CurrentFrame, Legs.CurrentFrame) << "LEGS_RUN moves on in 50 ms";
}

// A whole run as the program makes it: the first frame drawn is not kept,
// each kept one is the scene drawn at its pose, the player (not the
// camera) turns, and the mirror shows the turn.
TEST_F(Turntable, ARunKeepsEachFrameAsDrawnAtItsPose) {
  StartProgram(Dir.Path(), Options);
  constexpr int Frames = 4;
  TTurntable Run(Scene(), Frames, std::nullopt);
  EXPECT_EQ(Run.FramesToDraw(), Frames + 1);
  Run.Begin(Scene());
  std::vector<TFrame> Drawn;
  std::vector<std::vector<double>> Cameras;
  std::vector<float> Yaws;
  for (int I = 0; I < Run.FramesToDraw(); ++I) {
    // The yaw is noted before drawing because TakeFrame, at the end of the pass, sets the pose for
    // the next one. Pass 0 is dropped and pass 1 draws yaw 0 again as frame 0; passes 2 to 4 draw
    // 90, 180 and 270.
    Yaws.push_back(Scene().ModelYaw);
    Drawn.push_back(DrawFrame());
    Cameras.push_back(Camera());
    Run.TakeFrame(Scene(), Drawn.back().Width, Drawn.back().Height, FrameBytes(Drawn.back()));
  }
  const std::string File = Dir.File("turn.webp");
  Run.Write(File);
  const TReadBack Back = ReadWebP(File);
  ASSERT_TRUE(Back.Read);
  ASSERT_EQ(Back.Frames.size(), std::size_t(Frames));
  EXPECT_EQ(Back.Width, 200);
  EXPECT_EQ(Back.Height, 150);
  EXPECT_EQ(Back.Durations, std::vector<int>(Frames, TurntableFrameMilliseconds));
  for (int K = 0; K < Frames; ++K) {
    SCOPED_TRACE("frame " + std::to_string(K));
    // Kept frame K is draw K + 1, because draw 0 was dropped.
    EXPECT_EQ(RGBDiffering(Back.Frames[K], TopFirst(FrameBytes(Drawn[K + 1]), 200, 150)), 0u);
    EXPECT_EQ(Yaws[K + 1], 90.0f * K) << "a quarter turn a frame";
    EXPECT_EQ(Cameras[K + 1], Cameras[0]) << "the camera stands";
    // Frame 0 has no frame before it, and the mirror count below compares against frame 0's own
    // picture, Drawn[1].
    if (K == 0) continue;
    EXPECT_GT(RGBDiffering(Back.Frames[K], Back.Frames[K - 1]), 0u);
    // Inside the mirror's mask: the reflection turns too.
    std::size_t InMirror = 0;
    for (std::size_t P = 0; P < Drawn[K + 1].Stencil.size(); ++P)
      InMirror += Drawn[K + 1].Stencil[P] == 1 && !(Drawn[K + 1].Colour[P] == Drawn[1].Colour[P]);
    EXPECT_GT(InMirror, 20u);
  }
  // The first kept frame is the pose of frame 0 drawn again (as a
  // screenshot after the first frame is).
  StartProgram(Dir.Path(), Options);
  DrawFrame();
  EXPECT_EQ(RGBDiffering(Back.Frames[0], TopFirst(FrameBytes(DrawFrame()), 200, 150)), 0u);
}

TEST_F(Turntable, AFailureIsKeptForTheWrite) {
  StartProgram(Dir.Path(), Options);
  TTurntable NoFrame(Scene(), 2, std::nullopt);
  EXPECT_EQ(MessageOf([&] { NoFrame.Write(Dir.File("a.webp")); }), "no frame was drawn");
  TTurntable Resized(Scene(), 3, std::nullopt);
  // TakeFrame does not throw on the 9 wide picture; it keeps the failure, and the fitting picture
  // after it does not clear it. Write then raises it.
  for (const int Width : {8, 8, 9, 8}) Resized.TakeFrame(Scene(), Width, 4, Picture(Width, 4, 0));
  EXPECT_EQ(MessageOf([&] { Resized.Write(Dir.File("a.webp")); }),
            "the window changed its size from 8 x 4 to 9 x 4 at frame 2");
  TTurntable Short(Scene(), 3, std::nullopt);
  Short.TakeFrame(Scene(), 8, 4, Picture(8, 4, 0));
  // The short picture is the second because the first is dropped: 8 x 3 pixels are 96 bytes where
  // 8 x 4 needs 128.
  Short.TakeFrame(Scene(), 8, 4, Picture(8, 3, 0));
  EXPECT_EQ(MessageOf([&] { Short.Write(Dir.File("a.webp")); }), "Fehler bei Bereichsprüfung");
  EXPECT_FALSE(fs::exists(Dir.File("a.webp")));
}
