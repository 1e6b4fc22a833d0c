// The text panel: where its text and box land, what a missing font does,
// when its texture is made, and lines that fit a narrow window (its GL
// state: TextPanelStateTest).
#include "TextPanelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace text_panel_test;

TEST(TextPanel, TheBuildPutsTheFontInTheDataFolderWhereThePanelLooks) {
  ASSERT_TRUE(std::filesystem::is_regular_file(DataFont)) << DataFont;
  // Entered before the panel is made, because the panel's own font path is relative and must
  // resolve against the data folder.
  TWorkingDirectory In(KELVARIN_TEST_DATA_DIR);
  testing::internal::CaptureStderr();
  TTextPanel Panel;
  // Asking for the font is enough to have it opened; no GL context exists in this test.
  EXPECT_TRUE(Panel.FontReady());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(TextPanelFontFile)) << "relative to the data folder";
}

TEST(TextPanel, TextLiesInsideItsBoxInTheChosenCornerOverAnyBackground) {
  TGLTestContext GL(W, H);
  // Black is the special case: nothing can be darker, so the darkening check below is skipped for
  // it. Blue and the warm tone have unequal channels and would show a box that tints what is under
  // it.
  const std::array<float, 3> Backgrounds[] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0, 0, 1}, {1, 0.8f, 0.2f}};
  const TPanelCorner Corners[] = {TPanelCorner::TopLeft, TPanelCorner::TopRight, TPanelCorner::BottomLeft,
                                  TPanelCorner::BottomRight};
  for (const TPanelCorner Corner : Corners) {
    // One panel per corner serves all the backgrounds, so from the second background on its lines
    // are unchanged and only what lies behind them differs.
    TTextPanel Panel(DataFont);
    Panel.SetLines(ThreeLines);
    Panel.SetCorner(Corner);
    for (const auto& Background : Backgrounds) {
      SCOPED_TRACE(testing::Message() << "corner " << int(Corner) << ", background " << Background[0] << " "
                                      << Background[1] << " " << Background[2]);
      Clear(Background);
      // The background is read back, not computed, so the rounding of 0.5 or 0.8 to eight bits
      // cannot cause a false difference.
      const TRGBA Plain = Read().Pixels[0];
      const TPicture P = Drawn(Panel, Background);
      const TPanelRect R = Panel.LastRect();
      ASSERT_FALSE(R.Empty());
      // An assertion that stops the test, because the loops below index pixels by this rectangle
      // and would read outside the picture if it left the window.
      ASSERT_TRUE(R.X >= 0 && R.Y >= 0 && R.X + R.Width <= W && R.Y + R.Height <= H);
      // In its corner: near the two edges it names, far from the others.
      const bool Right = Corner == TPanelCorner::TopRight || Corner == TPanelCorner::BottomRight;
      const bool Bottom = Corner == TPanelCorner::BottomLeft || Corner == TPanelCorner::BottomRight;
      // The gap to the edge the corner names. With X = 200 and Width = 110 at the right, the gap
      // is 320 - 310 = 10, which passes, while the 200 pixels on the left satisfy the check for
      // the far side.
      EXPECT_LT(Right ? W - (R.X + R.Width) : R.X, 16);
      EXPECT_LT(Bottom ? H - (R.Y + R.Height) : R.Y, 16);
      EXPECT_GT(Right ? R.X : W - (R.X + R.Width), 16);
      EXPECT_GT(Bottom ? R.Y : H - (R.Y + R.Height), 16);

      int Outside = 0;
      // Differences are summed and checked once, so a misplaced panel gives one failure with a
      // count instead of one for each of up to 76800 pixels.
      for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Outside += !Inside(R, X, Y) && !(P.At(X, Y) == Plain);
      EXPECT_EQ(Outside, 0) << "pixels changed outside the panel";

      // The box darkens what is under it, and the text stands out from
      // the box by far, over white walls too.
      const TRGBA Box = P.At(R.X, R.Y);
      // Opposite corners both lie in the padding, so equal values show that the box has one even
      // shade and that no text reaches its rim.
      EXPECT_EQ(Box, P.At(R.X + R.Width - 1, R.Y + R.Height - 1));
      if (Brightness(Plain) > 0) {
        // At least a quarter of the brightness must go. For white that is 765 * 3 / 4 = 573 in
        // integers, for pure blue 255 * 3 / 4 = 191.
        EXPECT_LT(Brightness(Box), Brightness(Plain) * 3 / 4) << Box;
      }
      // Checked per channel, since a box that lowered the sum could still raise one channel and
      // tint the scene.
      EXPECT_LE(Box.r, Plain.r);
      EXPECT_LE(Box.g, Plain.g);
      EXPECT_LE(Box.b, Plain.b);
      int Brightest = 0;
      for (int Y = R.Y; Y < R.Y + R.Height; ++Y)
        for (int X = R.X; X < R.X + R.Width; ++X) Brightest = std::max(Brightest, Brightness(P.At(X, Y)));
      // On the scale of 765, this asks for a difference of 100 per channel on average between the
      // brightest text pixel and the box.
      EXPECT_GE(Brightest - Brightness(Box), 300);
      EXPECT_GT(TextPixels(P, R), 200) << "three lines of text";
    }
  }
}

TEST(TextPanel, TheBoxGrowsByOneLineHeightPerLineAndOneAdvancePerCharacter) {
  TGLTestContext GL(W, H);
  TTextPanel Panel(DataFont);
  // The panel is drawn before its rectangle is asked for, because LastRect tells of the last draw,
  // not of the lines set since.
  auto RectOf = [&](std::vector<std::string> Lines) {
    Panel.SetLines(std::move(Lines));
    Drawn(Panel);
    return Panel.LastRect();
  };
  const TPanelRect One = RectOf({"abc"}), Two = RectOf({"abc", "abc"}), Twelve = RectOf(std::vector<std::string>(12, "abc"));
  EXPECT_GT(Two.Height, One.Height);
  // Padding is the same in all boxes and cancels out: from one line to twelve there are eleven
  // steps, each as high as the step from one line to two.
  EXPECT_EQ(Twelve.Height - One.Height, 11 * (Two.Height - One.Height));
  EXPECT_EQ(One.Width, Twelve.Width);
  // A monospaced font: every character the same advance.
  const TPanelRect Six = RectOf({"abcdef"}), Nine = RectOf({"abc", "abcdefghi", "ab"});
  EXPECT_GT(Six.Width, One.Width);
  // The widest lines have 3, 6 and 9 characters, so both differences are three advances. The
  // longest line of the last box is its middle one, which shows that the width follows neither the
  // first line nor the last.
  EXPECT_EQ(Nine.Width - Six.Width, Six.Width - One.Width);
}

TEST(TextPanel, DifferentTextsGiveDifferentPixelsAndNewLinesShowAsOnAFreshPanel) {
  TGLTestContext GL(W, H);
  struct TCase {
    const char* Name;
    std::vector<std::string> First, Then;
  };
  // Used in both directions: before a single letter, to catch rows or columns left over from a
  // larger box, and after it, to catch a texture that did not grow.
  const std::vector<std::string> Dozen = {"one", "two", "three", "four", "five", "six", "seven", "eight",
                                          "nine", "ten", "eleven", "a twelfth line longer than the rest"};
  // In the UTF-8 case both texts have five characters, but the second takes eight bytes, as each
  // umlaut is two bytes long; the euro sign is one character of three bytes.
  const TCase Cases[] = {
      {"other words", {"Hello"}, {"World"}},
      {"one letter changed", {"legs frame 244", "torso frame 151"}, {"legs frame 244", "torso frame 152"}},
      {"UTF-8 beside ASCII", {"a o u"}, {"\xC3\xA4 \xC3\xB6 \xC3\xBC"}},
      {"the euro sign", {"E"}, {"\xE2\x82\xAC"}},
      {"shorter after longer", Dozen, {"x"}},
      {"longer after shorter", {"x"}, Dozen},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextPanel Reused(DataFont);
    Reused.SetLines(C.First);
    const TPicture First = Drawn(Reused);
    EXPECT_GT(TextPixels(First, Reused.LastRect()), 0);
    Reused.SetLines(C.Then);
    const TPicture Then = Drawn(Reused);
    EXPECT_GT(TextPixels(Then, Reused.LastRect()), 0);
    // Guards the comparison that follows: if the panel ignored SetLines or drew the same marks for
    // both texts, this fails.
    EXPECT_FALSE(First == Then);

    TTextPanel Fresh(DataFont);
    Fresh.SetLines(C.Then);
    EXPECT_TRUE(Drawn(Fresh) == Then) << "the reused panel shows something of its old lines";
    // Equal pictures alone could hide a wrong rectangle, so the reported one is compared as well.
    EXPECT_EQ(Fresh.LastRect(), Reused.LastRect());
  }
}

// Lines that change in a box of the same size are made again alone, in the
// band of rows they cover: the panel must still look as a fresh one does.
TEST(TextPanel, LinesChangedInABoxOfTheSameSizeShowAsOnAFreshPanel) {
  TGLTestContext GL(W, H);
  // The widest lines are the two with a weight, 28 characters each. The steps keep at least one
  // line of that length and keep all seven lines, so the box cannot change its size.
  std::vector<std::string> Lines = {"player: md3/, skin default", "legs: frame 153, weight 0.00",
                                    "torso: frame 61, weight 0.00", "head: frame 0", "speed: x1, running",
                                    "gjpqy below the line", "frame rate: 75 fps"};
  // Each step lists the lines to replace by index. Steps build on each other: the line emptied in
  // the fourth step is still empty when the fifth fills it again.
  const std::vector<std::vector<std::pair<std::size_t, std::string>>> Steps = {
      {{1, "legs: frame 154, weight 0.50"}},
      {{1, "legs: frame 155, weight 0.99"}, {2, "torso: frame 62, weight 0.99"}},
      {{0, "player: md3/, skin red    "}, {6, "frame rate: 74 fps"}},  // the first and the last line
      {{5, ""}},                                                       // a line emptied (no rendering at all)
      {{5, "ÄÖÜ above the line"}, {4, "speed: x2, paused "}},
      {{3, "head: frame 1"}},
  };
  TTextPanel Reused(DataFont);
  Reused.SetLines(Lines);
  Drawn(Reused);
  const TPanelRect Box = Reused.LastRect();
  for (std::size_t Step = 0; Step < Steps.size(); ++Step) {
    for (const auto& [Line, Text] : Steps[Step]) Lines[Line] = Text;
    Reused.SetLines(Lines);
    const TPicture Then = Drawn(Reused);
    // Stops the test if the size changes, since the panel would then no longer be updating lines
    // within an unchanged box, which is the case under test.
    ASSERT_EQ(Reused.LastRect(), Box) << "step " << Step << ": the box keeps its size";
    TTextPanel Fresh(DataFont);
    Fresh.SetLines(Lines);
    EXPECT_TRUE(Drawn(Fresh) == Then) << "step " << Step << ": the reused panel differs from a fresh one";
  }
  // One upload for the first draw and one per step, seven in all. Steps that change two lines
  // still count once.
  EXPECT_EQ(Reused.Uploads(), 1u + Steps.size());
}

TEST(TextPanel, NothingToShowDrawsNothing) {
  TGLTestContext GL(W, H);
  Clear({0.5f, 0.5f, 0.5f});
  const TPicture Plain = Read();
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    int Width, Height;
  };
  const TCase Cases[] = {
      {"no lines", {}, W, H},
      {"empty lines", {"", ""}, W, H},
      {"a window without width", ThreeLines, 0, H},
      {"a window without height", ThreeLines, W, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextPanel Panel(DataFont);
    Panel.SetLines(C.Lines);
    Clear({0.5f, 0.5f, 0.5f});
    Panel.FontReady();  // the prepare step
    Panel.Draw(C.Width, C.Height);
    EXPECT_TRUE(Read() == Plain);
    EXPECT_TRUE(Panel.LastRect().Empty());
  }
}

// ---------------------------------------------------------------- the font

TEST(TextPanel, AFontThatCannotBeOpenedIsSaidOnceAndNothingIsDrawn) {
  TTempDir Dir;
  struct TCase {
    const char* Name;
    std::string File;
  };
  const TCase Cases[] = {
      {"missing", Dir.File("fonts/DejaVuSansMono.ttf")},
      {"no font", Dir.Write("text.ttf", std::string("this is no font\n"))},
      {"empty", Dir.Write("empty.ttf", std::string())},
      {"a folder", Dir.Path().string()},
  };
  TGLTestContext GL(W, H);
  Clear({0.5f, 0.5f, 0.5f});
  const TPicture Plain = Read();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing::internal::CaptureStderr();
    {
      TTextPanel Panel(C.File);
      Panel.SetLines(ThreeLines);
      for (int Frame = 0; Frame < 3; ++Frame) {
        Clear({0.5f, 0.5f, 0.5f});
        Panel.FontReady();  // the prepare step
        Panel.Draw(W, H);
        EXPECT_TRUE(Read() == Plain);
        EXPECT_TRUE(Panel.LastRect().Empty());
      }
      Panel.SetLines({"other lines"});
      Panel.FontReady();  // the prepare step
      Panel.Draw(W, H);
      EXPECT_FALSE(Panel.FontReady());
      EXPECT_EQ(Panel.Uploads(), 0u);
      EXPECT_EQ(Panel.TextureName(), 0u);
    }
    const std::string Said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_EQ(Said.rfind("kelvarin: " + C.File + ": ", 0), 0u) << Said;
    EXPECT_EQ(Said.back(), '\n');
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST(TextPanel, ANeverDrawnPanelSaysNothingOfAMissingFont) {
  testing::internal::CaptureStderr();
  {
    // No GL context exists here either: making a panel, giving it lines and destroying it must
    // work without one.
    TTextPanel Panel("/nonexistent/kelvarin/font.ttf");
    Panel.SetLines(ThreeLines);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TextPanel, PanelsEachHoldSDL2ttfAndTheirFont) {
  // One panel ending (and quitting its start of SDL2_ttf) leaves another's
  // font usable.
  TGLTestContext GL(W, H);
  TTextPanel Kept(DataFont);
  Kept.SetLines(ThreeLines);
  // Asked before the other panel exists, so that this one already holds its font when the other
  // one ends.
  ASSERT_TRUE(Kept.FontReady());
  {
    TTextPanel Other(DataFont);
    ASSERT_TRUE(Other.FontReady());
  }
  const TPicture P = Drawn(Kept);
  EXPECT_GT(TextPixels(P, Kept.LastRect()), 200);
}

// ---------------------------------------------------------------- the texture

TEST(TextPanel, TheTextureIsMadeAgainOnlyWhenTheLinesChange) {
  TGLTestContext GL(W, H);
  TTextPanel Panel(DataFont);
  Panel.SetLines({"cached text"});
  const TPicture First = Drawn(Panel);
  const TPanelRect R = Panel.LastRect();
  ASSERT_GT(TextPixels(First, R), 0);
  const GLuint Name = Panel.TextureName();
  ASSERT_NE(Name, 0u);

  // The texture wiped behind the panel's back: a panel that rendered its
  // lines again would bring the text back.
  glBindTexture(GL_TEXTURE_2D, Name);
  GLint TW = 0, TH = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &TW);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &TH);
  ASSERT_GT(TW * TH, 0);
  const std::vector<std::uint8_t> Nothing(std::size_t(TW) * std::size_t(TH), 0);
  // The wiping rows are TW bytes long with no padding. At the default alignment of 4, a width of
  // 90 would be read as rows of 92 bytes, past the end of the buffer.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Replaces the contents only; the texture keeps its name and size, so the panel cannot notice
  // the change.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TW, TH, GL_ALPHA, GL_UNSIGNED_BYTE, Nothing.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  // Equal lines in a new list: the panel has to compare the texts, not merely note that SetLines
  // was called.
  Panel.SetLines({"cached text"});
  for (int Frame = 0; Frame < 3; ++Frame) {
    const TPicture Same = Drawn(Panel);
    EXPECT_EQ(Panel.LastRect(), R);
    EXPECT_EQ(TextPixels(Same, R), 0) << "frame " << Frame << ": the unchanged lines were rendered again";
  }
  EXPECT_EQ(Panel.Uploads(), 1u);

  Panel.SetLines({"changed text"});
  const TPicture Changed = Drawn(Panel);
  EXPECT_GT(TextPixels(Changed, Panel.LastRect()), 0);
  EXPECT_EQ(Panel.Uploads(), 2u);
  // The wider text still goes into the same texture name, so the panel does not gather textures as
  // its lines change.
  EXPECT_EQ(Panel.TextureName(), Name) << "one texture, filled again";
}

TEST(TextPanel, AFrameRateLineChangingOnceASecondRendersOncePerChange) {
  TGLTestContext GL(W, H);
  TTextPanel Panel(DataFont);
  // Three seconds of 30 frames each, the lines made anew every frame as an
  // owner would make them.
  for (int Frame = 0; Frame < 90; ++Frame) {
    Panel.SetLines({"player: robot", "frames " + std::to_string(100 + Frame / 30) + " fps"});
    Panel.FontReady();  // the prepare step
    Panel.Draw(W, H);
    EXPECT_EQ(Panel.Uploads(), unsigned(Frame / 30 + 1)) << "frame " << Frame;
  }
}

TEST(TextPanel, ItsTextureEndsWithThePanel) {
  TGLTestContext GL(W, H);
  GLuint Name = 0;
  {
    TTextPanel Panel(DataFont);
    Panel.SetLines(ThreeLines);
    Panel.FontReady();  // the prepare step
    Panel.Draw(W, H);
    Name = Panel.TextureName();
    ASSERT_NE(Name, 0u);
    EXPECT_TRUE(glIsTexture(Name));
  }
  EXPECT_FALSE(glIsTexture(Name));
}

TEST(TextPanel, DrawnInAnotherContextItMakesItsTextureThere) {
  TGLTestContext First(W, H);
  DeactivateContext();
  TGLTestContext Second(W, H);
  DeactivateContext();
  // Made while no context is current, and declared after both contexts, so it is destroyed before
  // them.
  TTextPanel Panel(DataFont);
  Panel.SetLines(ThreeLines);
  // A texture name of one context is nothing in the other: a panel that
  // kept it would draw a blank box there.
  TPicture Pictures[3];
  const std::pair<const TGLTestContext*, const char*> Turns[] = {
      {&First, "first"}, {&Second, "second"}, {&First, "first again"}};
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(Turns[I].second);
    ActivateContext(Turns[I].first->DC, Turns[I].first->RC);
    Pictures[I] = Drawn(Panel);
    EXPECT_GT(TextPixels(Pictures[I], Panel.LastRect()), 200);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The last turn leaves its context current, so the checks below and the panel's destructor run
    // with one.
    if (I < 2) DeactivateContext();
  }
  EXPECT_TRUE(Pictures[0] == Pictures[1]);
  EXPECT_TRUE(Pictures[0] == Pictures[2]);
  // One upload per turn, the return to the first context included: the panel does not keep a
  // texture for each context but makes it again after every change.
  EXPECT_EQ(Panel.Uploads(), 3u);
}

// A window narrower than the lines: each line wraps at its spaces into
// pieces that fit beside the margins (the rest indented by two), a word
// wider than a whole line keeps its start and its end with an ellipsis
// between; the box stays inside the window in every corner, and a line's
// start is never lost. A wider window takes the lines as they are.
TEST(TextPanel, LinesWiderThanTheWindowWrapOrAreShortenedNeverCutOffAtTheLeft) {
  TGLTestContext GL(W, H);
  const std::vector<std::string> Lines = {
      "player: models/players/someone/, skin default, game look",
      "reload failed: models/players/someone/a_very_long_file_name_without_a_space_in_it.md3: Versuch hinter dem "
      "Dateiende zu lesen",
      "ok"};
  const std::string Ellipsis = "\xE2\x80\xA6";
  for (const int Narrow : {120, 200}) {
    for (const TPanelCorner Corner : {TPanelCorner::TopLeft, TPanelCorner::TopRight, TPanelCorner::BottomRight}) {
      SCOPED_TRACE(testing::Message() << Narrow << " pixels, corner " << int(Corner));
      TTextPanel Panel(DataFont);
      Panel.SetCorner(Corner);
      Panel.SetLines(Lines);
      Clear({0.5f, 0.5f, 0.5f});
      Panel.FontReady();  // the prepare step
      Panel.Draw(Narrow, H);
      const TPanelRect R = Panel.LastRect();
      ASSERT_FALSE(R.Empty());
      EXPECT_GE(R.X, 8);
      EXPECT_LE(R.X + R.Width, Narrow - 8);
      const std::vector<std::string>& Shown = Panel.ShownLines();
      ASSERT_GT(Shown.size(), Lines.size()) << "the long lines wrap";
      EXPECT_EQ(Shown.front().rfind("player:", 0), 0u) << Shown.front();
      EXPECT_EQ(Shown.back(), "ok");
      // Every piece is a line's start or its continuation; the words come in
      // their order, the one too long for a line shortened in its middle.
      std::string Joined;
      bool Shortened = false;
      for (const std::string& Piece : Shown) {
        const bool Continued = Piece.rfind("  ", 0) == 0;
        const bool Starts = std::any_of(Lines.begin(), Lines.end(), [&](const std::string& L) {
          return L.compare(0, Piece.size(), Piece) == 0 || L.rfind(Piece.substr(0, Piece.find(Ellipsis)), 0) == 0;
        });
        EXPECT_TRUE(Continued || Starts) << Piece;
        if (Piece.find(Ellipsis) != std::string::npos) {
          // A word of the lines, its start and its end.
          const std::string Kept = Piece.substr(Continued ? 2 : 0);
          const std::string Start = Kept.substr(0, Kept.find(Ellipsis));
          const std::string End = Kept.substr(Kept.find(Ellipsis) + Ellipsis.size());
          Shortened = true;
          bool OfAWord = false;
          for (const std::string& L : Lines)
            for (std::size_t From = 0; From < L.size();) {
              const std::size_t To = std::min(L.find(' ', From), L.size());
              const std::string W = L.substr(From, To - From);
              OfAWord = OfAWord || (W.size() > Start.size() + End.size() && W.rfind(Start, 0) == 0 &&
                                    W.compare(W.size() - End.size(), End.size(), End) == 0);
              From = To + 1;
            }
          EXPECT_TRUE(OfAWord) << "a word's start and end: " << Piece;
        }
        Joined += (Joined.empty() ? "" : " ") + Piece.substr(Continued ? 2 : 0);
      }
      EXPECT_TRUE(Shortened);
      EXPECT_NE(Joined.find("skin default, game look"), std::string::npos) << Joined;
      EXPECT_NE(Joined.find("Versuch hinter dem Dateiende zu lesen ok"), std::string::npos) << Joined;
    }
  }
  // Wide enough, the lines are as they are.
  TTextPanel Wide(DataFont);
  Wide.SetLines(Lines);
  Clear({0.5f, 0.5f, 0.5f});
  Wide.FontReady();  // the prepare step
  Wide.Draw(4000, H);
  EXPECT_EQ(Wide.ShownLines(), Lines);
  // And laid out again when the window changes its width.
  Wide.FontReady();  // the prepare step
  Wide.Draw(200, H);
  EXPECT_GT(Wide.ShownLines().size(), Lines.size());
  EXPECT_LE(Wide.LastRect().X + Wide.LastRect().Width, 200 - 8);
}

