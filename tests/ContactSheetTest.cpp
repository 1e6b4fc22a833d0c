// The contact sheet (--sheet, --cell): its command line, its layout and
// progress, and, in real GL on the headless driver, its cells: each the
// framed screenshot of its player and skin above its caption, drawn by the
// text panel alone; the models and images read once, however many skins
// share them.
#include "CommandLine.h"
#include "ContactSheet.h"
#include "PlayerFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "TextPanel.h"
#include "kelvarin_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- command line

TEST(ContactSheetCommandLine, CellSizesAndTheirErrors) {
  TTempDir Dir;
  const std::string Sheet = Dir.File("s.png");
  struct TCase {
    std::vector<std::string> Args;
    int Width, Height;   // when it parses
    std::string Error;   // else the one line
  } Cases[] = {
      {{"--sheet", Sheet}, 192, 256, ""},
      {{"--sheet", Sheet, "--cell", "320x400"}, 320, 400, ""},
      {{"--sheet", Sheet, "--cell=32X56"}, 32, 56, ""},
      {{"--sheet", Sheet, "--cell", "2048x4096"}, 2048, 4096, ""},
      {{"--sheet", Sheet, "--cell", "31x256"}, 0, 0,
       "--cell: \"31x256\": the width must be 32 to 2048, the height 56 to 4096"},
      {{"--sheet", Sheet, "--cell", "192x55"}, 0, 0,
       "--cell: \"192x55\": the width must be 32 to 2048, the height 56 to 4096"},
      {{"--sheet", Sheet, "--cell", "2049x256"}, 0, 0,
       "--cell: \"2049x256\": the width must be 32 to 2048, the height 56 to 4096"},
      {{"--sheet", Sheet, "--cell", "192"}, 0, 0, "--cell: \"192\" is not two numbers WIDTHxHEIGHT, e.g. 192x256"},
      {{"--sheet", Sheet, "--cell", "192x-5"}, 0, 0, "--cell: \"192x-5\" is not two numbers WIDTHxHEIGHT, e.g. 192x256"},
      {{"--sheet", Sheet, "--cell", "x256"}, 0, 0, "--cell: \"x256\" is not two numbers WIDTHxHEIGHT, e.g. 192x256"},
      {{"--sheet", Dir.File("s.jpg")}, 0, 0, "--sheet: \"" + Dir.File("s.jpg") + "\" does not end in \".png\""},
      {{"--sheet", Sheet, "--screenshot", Dir.File("a.png")}, 0, 0, "--sheet: does not go with --screenshot"},
      {{"--sheet", Sheet, "--turntable", Dir.File("a.webp")}, 0, 0, "--sheet: does not go with --turntable"},
      {{"--sheet", Sheet, "--camera", "0,10,9"}, 0, 0, "--sheet: does not go with --camera"},
      {{"--sheet", Sheet, "--explain", "2"}, 0, 0, "--sheet: does not go with --explain"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Args.back());
    const TCommandLineResult Parsed = ParseCommandLine(C.Args);
    if (C.Error.empty()) {
      ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed)) << std::get<TCommandLineError>(Parsed).Message;
      const TCommandLine& Options = std::get<TCommandLine>(Parsed);
      EXPECT_EQ(Options.CellWidth, C.Width);
      EXPECT_EQ(Options.CellHeight, C.Height);
      EXPECT_EQ(Options.Sheet, Sheet);
    } else {
      ASSERT_TRUE(std::holds_alternative<TCommandLineError>(Parsed));
      EXPECT_EQ(std::get<TCommandLineError>(Parsed).Message, C.Error);
      testing::internal::CaptureStderr();
      EXPECT_EQ(CommandLineOutcome(Parsed), std::optional<int>(CommandLineErrorStatus));
      const std::string Said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(Said, "kelvarin: " + C.Error + "\n");
    }
  }
}

TEST(ContactSheetCommandLine, TheSheetFramesPosesAndBacksEveryCell) {
  TTempDir Dir;
  struct TCase {
    std::vector<std::string> More;
    TColour Backdrop;
    double Time;
    std::vector<std::string> Notes;
  } Cases[] = {
      {{}, SheetBackdrop, 0, {}},
      {{"--backdrop", "#102030", "--time", "1.5"}, {0x10, 0x20, 0x30}, 1.5, {}},
      {{"--keys", "g", "--skin", "red"}, SheetBackdrop, 0,
       {"--keys has no effect with --sheet", "--skin has no effect with --sheet"}},
  };
  for (const TCase& C : Cases) {
    std::vector<std::string> Args{"--sheet", Dir.File("s.png")};
    Args.insert(Args.end(), C.More.begin(), C.More.end());
    const TCommandLineResult Parsed = ParseCommandLine(Args);
    ASSERT_TRUE(std::holds_alternative<TCommandLine>(Parsed));
    const TCommandLine& Options = std::get<TCommandLine>(Parsed);
    EXPECT_TRUE(Options.Viewer.FramePlayer);
    EXPECT_TRUE(Options.Viewer.TimeHeld);
    EXPECT_EQ(Options.Viewer.Time, C.Time);
    EXPECT_TRUE(Options.Viewer.BackdropChosen);
    EXPECT_EQ(Options.Viewer.Backdrop, C.Backdrop);
    EXPECT_EQ(Options.Notes, C.Notes);
  }
  const TCommandLineResult Alone = ParseCommandLine({"--cell", "100x100"});
  ASSERT_TRUE(std::holds_alternative<TCommandLine>(Alone));
  EXPECT_EQ(std::get<TCommandLine>(Alone).Notes, std::vector<std::string>{"--cell has no effect without --sheet"});
  EXPECT_FALSE(std::get<TCommandLine>(Alone).Viewer.BackdropChosen);
}

// ---------------------------------------------------------------- layout, progress

TEST(ContactSheetLayout, TheColumnsFitTwoThousandAndFortyEightPixels) {
  struct TCase {
    std::size_t Cells;
    int W, H;
    TSheetLayout Expected;
  } Cases[] = {
      {85, 192, 256, {10, 9, 1920, 2304}},  // 2048 / 192 = 10.7
      {3, 192, 256, {3, 1, 576, 256}},      // fewer cells than fit
      {10, 192, 256, {10, 1, 1920, 256}},
      {11, 192, 256, {10, 2, 1920, 512}},
      {5, 2048, 100, {1, 5, 2048, 500}},
      {41, 100, 60, {20, 3, 2000, 180}},
      {7, 1025, 60, {1, 7, 1025, 420}},
      {0, 192, 256, {0, 0, 0, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Cells) + " cells of " + std::to_string(C.W));
    const TSheetLayout L = LayoutSheet(C.Cells, C.W, C.H);
    EXPECT_EQ(L, C.Expected);
    EXPECT_LE(L.Width, SheetWidth);
    EXPECT_GE(std::size_t(L.Columns) * std::size_t(L.Rows), C.Cells);
  }
}

TEST(ContactSheetLayout, ProgressEveryTenCellsAndTheLast) {
  const auto Lines = [](std::size_t Total) {
    std::vector<std::string> Said;
    for (std::size_t Done = 1; Done <= Total; ++Done)
      if (SheetProgressDue(Done, Total)) Said.push_back(SheetProgressLine(Done, Total));
    return Said;
  };
  EXPECT_EQ(Lines(3), (std::vector<std::string>{"sheet: 3 of 3"}));
  EXPECT_EQ(Lines(20), (std::vector<std::string>{"sheet: 10 of 20", "sheet: 20 of 20"}));
  EXPECT_EQ(Lines(25), (std::vector<std::string>{"sheet: 10 of 25", "sheet: 20 of 25", "sheet: 25 of 25"}));
}

// ---------------------------------------------------------------- the cells in GL

using TFiles = std::map<std::string, TBytes>;

// A game folder (a data root of loose files): the sample player as "kel"
// with its default skin and a "blue" one that shares all its images but
// the legs', and as "bob" with only a "red" skin whose torso is red.
class ContactSheet : public ::testing::Test {
protected:
  static constexpr int W = 96, H = 136;
  TTempDir Dir;
  fs::path Before;
  fs::path Game;

  void SetUp() override {
    Before = fs::current_path();
    WriteGame();
  }
  void WriteGame() {
    Game = Dir.Path() / "game";
    const TFiles Sample = SamplePlayerFiles();
    const auto Write = [&](const std::string& Player, const TFiles& Files) {
      const fs::path Folder = Game / "models/players" / Player;
      fs::create_directories(Folder);
      for (const auto& [Name, Bytes] : Files) sample::WriteFile((Folder / Name).string(), Bytes);
    };
    TFiles Kel = Sample;
    const std::string Lower(Sample.at("lower_default.skin").begin(), Sample.at("lower_default.skin").end());
    Kel["lower_blue.skin"] = Bytes(Lower.substr(0, Lower.find("legs.jpg")) + "legs_blue.tga\n");
    Kel["upper_blue.skin"] = Sample.at("upper_default.skin");
    Kel["head_blue.skin"] = Sample.at("head_default.skin");
    Kel["legs_blue.tga"] = sample::EncodeTGA(sample::TPicture{4, 4, TBytes(4 * 4 * 3, 200)});
    Write("kel", Kel);
    TFiles Bob;
    for (const auto& [Name, Bytes] : Sample) {
      std::string Renamed = Name;
      if (const std::size_t At = Renamed.find("_default.skin"); At != std::string::npos)
        Renamed.replace(At, 8, "_red");
      Bob[Renamed] = Bytes;
    }
    sample::TPicture Red{4, 4, {}};
    for (int I = 0; I < 16; ++I) Red.RGB.insert(Red.RGB.end(), {220, 20, 20});
    Bob["torso.jpg"] = sample::EncodeJPEG(Red);
    Write("bob", Bob);
    sample::WriteRoomTextures(Dir.Path().string());
  }
  void TearDown() override {
    std::error_code Ignored;
    fs::current_path(Before, Ignored);
  }

  std::unique_ptr<TLoadContext> Stack() const {
    std::unique_ptr<TLoadContext> Loading = NewContext(Dir.Path());
    std::string Folder;
    EXPECT_EQ(BuildStack(*Loading, {Game.string()}, Folder, ""), "");
    return Loading;
  }
  TViewerOptions Options(TLook Look) const {
    TViewerOptions O;
    O.Look = Look;
    O.FramePlayer = true;
    O.TimeHeld = true;
    O.Time = 0.3;
    O.BackdropChosen = true;
    O.Backdrop = TColour{40, 60, 80};
    return O;
  }
  // The sheet drawn in a context of one cell.
  TSheet Draw(TLook Look, const std::function<void(std::size_t)>& AfterCell = {}) {
    std::unique_ptr<TLoadContext> Loading = Stack();
    const std::vector<TSheetCell> Cells = SheetCells(*Loading, "md3/", false);
    TGLTestContext Context(W, H);
    return DrawSheet(*Loading, Cells, Options(Look), W, H, AfterCell);
  }
  // The framed screenshot of a player and skin, as the program draws it
  // for --frame-player --backdrop --time at the size of a cell's picture.
  std::vector<std::uint8_t> Screenshot(TLook Look, const TSheetCell& Cell) {
    TViewerOptions O = Options(Look);
    O.PlayerFolder = Cell.Folder;
    O.Skin = Cell.Skin;
    O.ClientWidth = W;
    O.ClientHeight = H - SheetCaptionHeight;
    O.SizeChosen = true;
    StartProgram(Dir.Path(), O, Stack());
    std::vector<std::uint8_t> Bytes = FrameBytes(DrawFrame());
    for (std::size_t I = 3; I < Bytes.size(); I += 4) Bytes[I] = 255;  // opaque, as the sheet's
    return Bytes;
  }
  // The caption drawn alone by the text panel on the backdrop.
  std::vector<std::uint8_t> CaptionAlone(const std::string& Caption) {
    TGLTestContext Context(W, H);
    glClearColor(40 / 255.0f, 60 / 255.0f, 80 / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    TTextPanel Panel((Dir.Path() / TextPanelFontFile).string(), 14, TextPanelFontFile);
    Panel.SetCorner(TPanelCorner::BottomLeft);
    EXPECT_TRUE(Panel.FontReady());
    Panel.SetLines({Caption});
    Panel.Draw(W, H);
    std::vector<std::uint8_t> Pixels(std::size_t(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    for (std::size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = 255;
    return Pixels;
  }
};

// Rows From to To (bottom first) of a cell of the sheet (bottom row first).
std::vector<std::uint8_t> CellRows(const TSheet& Sheet, std::size_t Index, int W, int H, int From, int To) {
  const int Column = int(Index % std::size_t(Sheet.Layout.Columns)), Row = int(Index / std::size_t(Sheet.Layout.Columns));
  std::vector<std::uint8_t> Out;
  for (int Y = From; Y < To; ++Y) {
    const std::size_t At = (std::size_t(Sheet.Layout.Rows - 1 - Row) * H + std::size_t(Y)) * Sheet.Layout.Width * 4 +
                           std::size_t(Column) * W * 4;
    Out.insert(Out.end(), Sheet.RGBA.begin() + std::ptrdiff_t(At), Sheet.RGBA.begin() + std::ptrdiff_t(At + std::size_t(W) * 4));
  }
  return Out;
}

std::vector<std::uint8_t> Rows(const std::vector<std::uint8_t>& Picture, int W, int From, int To) {
  return {Picture.begin() + std::ptrdiff_t(std::size_t(From) * W * 4), Picture.begin() + std::ptrdiff_t(std::size_t(To) * W * 4)};
}

TEST_F(ContactSheet, EachCellIsTheFramedScreenshotAboveItsCaption) {
  // The font the caption is drawn in, in the data folder as the build puts it.
  fs::create_directories(Dir.Path() / "fonts");
  fs::copy_file(fs::path(KELVARIN_TEST_DATA_DIR) / TextPanelFontFile, Dir.Path() / TextPanelFontFile);
  for (const TLook Look : {TLook::Seed, TLook::Game}) {
    SCOPED_TRACE(Look == TLook::Seed ? "seed" : "game");
    std::unique_ptr<TLoadContext> Loading = Stack();
    const std::vector<TSheetCell> Cells = SheetCells(*Loading, "md3/", false);
    std::vector<std::string> Captions;
    for (const TSheetCell& Cell : Cells) Captions.push_back(Cell.Caption());
    ASSERT_EQ(Captions, (std::vector<std::string>{"bob/red", "kel/blue", "kel/default"}));
    const TSheet Sheet = Draw(Look);
    EXPECT_EQ(Sheet.Failed, 0u);
    ASSERT_EQ(Sheet.Layout, LayoutSheet(3, W, H));
    std::vector<std::vector<std::uint8_t>> Pictures;
    for (std::size_t I = 0; I < Cells.size(); ++I) {
      SCOPED_TRACE(Cells[I].Caption());
      const std::vector<std::uint8_t> Shot = Screenshot(Look, Cells[I]);
      EXPECT_TRUE(CellRows(Sheet, I, W, H, SheetCaptionHeight, H) == Shot) << "the picture differs from the screenshot";
      EXPECT_TRUE(CellRows(Sheet, I, W, H, 0, SheetCaptionHeight) ==
                  Rows(CaptionAlone(Cells[I].Caption()), W, 0, SheetCaptionHeight))
          << "the caption differs from the panel drawn alone";
      Pictures.push_back(Shot);
    }
    // The three differ: the skins are worn, not the first one kept.
    EXPECT_NE(Pictures[0], Pictures[1]);
    EXPECT_NE(Pictures[1], Pictures[2]);
  }
}

// The models and the images that both of kel's skins share are overwritten
// once its first cell is drawn (the models with bytes that no reader takes,
// the images with pictures of another colour): its second cell, drawn from
// what was read then, is still the screenshot made before.
TEST_F(ContactSheet, EachModelAndImageIsReadOnce) {
  for (const TLook Look : {TLook::Seed, TLook::Game}) {
    SCOPED_TRACE(Look == TLook::Seed ? "seed" : "game");
    std::unique_ptr<TLoadContext> Loading = Stack();
    const std::vector<TSheetCell> Cells = SheetCells(*Loading, "md3/", false);
    ASSERT_EQ(Cells.size(), 3u);
    const std::vector<std::uint8_t> Reference = Screenshot(Look, Cells[2]);
    const fs::path Kel = Game / "models/players/kel";
    sample::TPicture Green{4, 4, {}};
    for (int I = 0; I < 16; ++I) Green.RGB.insert(Green.RGB.end(), {10, 230, 10});
    const auto Overwrite = [&] {
      for (const char* Name : {"lower.md3", "upper.md3", "head.md3"})
        sample::WriteFile((Kel / Name).string(), Bytes("no model"));
      sample::WriteFile((Kel / "torso.jpg").string(), sample::EncodeJPEG(Green));
      sample::WriteFile((Kel / "head.jpg").string(), sample::EncodeJPEG(Green));
      sample::WriteFile((Kel / "visor.tga").string(), sample::EncodeTGA(Green));
    };
    std::size_t Overwritten = 0;
    const TSheet Sheet = Draw(Look, [&](std::size_t Done) {
      if (Done != 2) return;
      Overwrite();
      ++Overwritten;
    });
    EXPECT_EQ(Overwritten, 1u);
    EXPECT_EQ(Sheet.Failed, 0u);
    EXPECT_TRUE(CellRows(Sheet, 2, W, H, SheetCaptionHeight, H) == Reference)
        << "kel/default was read again after its files were overwritten";
    // Read afresh, the files give another picture: the check above could
    // tell.
    testing::internal::CaptureStderr();
    EXPECT_NE(Screenshot(Look, Cells[2]), Reference);
    testing::internal::GetCapturedStderr();
    WriteGame();  // the files back for the next look
  }
}

// A player whose model is broken gives its one-line error, a marked cell of
// the backdrop, and the sheet goes on with the next.
TEST_F(ContactSheet, ABrokenPlayerLeavesAMarkedCellAndTheSheetGoesOn) {
  sample::WriteFile((Game / "models/players/bob/upper.md3").string(), Bytes("IDP3 but no more"));
  testing::internal::CaptureStderr();
  const TSheet Sheet = Draw(TLook::Seed);
  const std::string Said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Sheet.Failed, 1u);
  EXPECT_NE(Said.find("upper.md3"), std::string::npos) << Said;
  // bob's cell is the backdrop alone above its caption; kel's are drawn.
  const std::vector<std::uint8_t> Bob = CellRows(Sheet, 0, W, H, SheetCaptionHeight, H);
  for (std::size_t I = 0; I < Bob.size(); I += 4) {
    ASSERT_EQ(Bob[I], 40);
    ASSERT_EQ(Bob[I + 2], 80);
  }
  EXPECT_NE(CellRows(Sheet, 1, W, H, SheetCaptionHeight, H), Bob);
}

}  // namespace
