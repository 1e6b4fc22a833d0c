// animation.cfg read into the animation table, and the selection and stepping of
// its rows: frames over time, the blend, the pose at a time.
#include "ImportMD3TestSupport.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "TestSupport.h"
#include "ImportMD3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace md3test;

// ---------------------------------------------------------------- animation.cfg

namespace {

std::string Line(int First, int Count, int Looping, int FPS, const std::string& Rest = "\t\t// x") {
  return std::to_string(First) + "\t" + std::to_string(Count) + "\t" + std::to_string(Looping) + "\t" +
         std::to_string(FPS) + Rest + "\r\n";
}

}  // namespace

TEST(Animations, WhichLinesAreRead) {
  struct Case {
    std::string Line;
    bool Read;
  } Cases[] = {
      {"1\t2\t3\t4\t// comment", true},
      {"1\t2\t3\t4\t\t\t// comment", true},
      {"1\t2\t3\t4", false},                       // no comment
      {"// 1\t2\t3\t4\t", false},                  // a comment line
      {"sex\tm  // 1\t2\t3\t4\t//", false},        // settings lines
      {"1\t2\t3\t4\theadoffset //", false},
      {"1\t2\t3\t4\tfootsteps //", false},
      {"", false},
      {"1\t2\t//\t4", false},                      // "//" at position 5
      {"1\t2\t3//\t4\t", true},                    // position 6: read, and field 3 is no integer
  };
  for (const Case& C : Cases) {
    Q3Player P;
    TTempDir Dir;
    std::string Error = MessageOf([&] { LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", C.Line + "\n")); });
    const bool Read = P.Animations[0].FirstFrame == 1 || Error != "(no error)";
    EXPECT_EQ(Read, C.Read) << C.Line << " / " << Error;
  }
  // The shortest line read: "//" right after the fourth field's TAB.
  Q3Player P;
  TTempDir Dir;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", std::string("7\t2\t3\t4\t//\n")));
  EXPECT_EQ(P.Animations[0].FirstFrame, 7);
  EXPECT_EQ(P.Animations[0].FPS, 4);
}

TEST(Animations, FieldsCountsAndTheLegsShift) {
  std::string Cfg = "sex m\r\n// a comment\r\n\r\n";
  for (int R = 0; R < 25; ++R) {
    int First = R == 6 ? 90 : R == 13 ? 153 : 1000 + R;
    int Count = R == 2 ? 30 : R == 3 ? 0 : R == 4 ? -4 : 5;
    Cfg += Line(First, Count, R, 10 + R);
  }
  TTempDir Dir;
  Q3Player P;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Cfg));
  EXPECT_EQ(P.Animations[6].FirstFrame, 90);
  EXPECT_EQ(P.Animations[13].FirstFrame, 90) << "row 13 starts where row 6 started";
  for (int R = 14; R < 25; ++R) EXPECT_EQ(P.Animations[R].FirstFrame, 1000 + R - 63) << R;
  EXPECT_EQ(P.Animations[25].FirstFrame, -63) << "row 25 moves too, though no line filled it";
  EXPECT_EQ(P.Animations[5].FirstFrame, 1005) << "rows before 13 stay";
  EXPECT_EQ(P.Animations[2].NumFrames, 29);
  EXPECT_EQ(P.Animations[3].NumFrames, 0);
  EXPECT_EQ(P.Animations[4].NumFrames, -4);
  EXPECT_EQ(P.Animations[7].LoopingFrames, 7);
  EXPECT_EQ(P.Animations[7].FPS, 17);

  SetAnimation(P, 2);
  EXPECT_EQ(P.Lower.Anim.EndFrame, 1002 + 29);
  SetAnimation(P, 3);
  EXPECT_EQ(P.Upper.Anim.EndFrame, P.Upper.Anim.StartFrame) << "a row of 0 frames plays its first frame only";
}

TEST(Animations, ANonIntegerFieldRaisesAndKeepsWhatWasConverted) {
  struct Case {
    std::string Line;
    std::string Message;
    TAnimation Row;
  } Cases[] = {
      {"1 2 3 4 // blanks", "'' ist kein gültiger Integerwert", {0, 0, 0, 0}},
      {"5\t6\t7\t8 // no tab", "'8 // no tab' ist kein gültiger Integerwert", {5, 6, 7, 0}},
      {"5\t6\tx\t8\t// bad", "'x' ist kein gültiger Integerwert", {5, 6, 0, 0}},
  };
  for (const Case& C : Cases) {
    TTempDir Dir;
    Q3Player P;
    EXPECT_EQ(ReasonOf([&] { LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Line(1, 2, 3, 4) + C.Line + "\n")); }),
              C.Message);
    const TAnimation& R = P.Animations[1];
    EXPECT_EQ(R.FirstFrame, C.Row.FirstFrame) << C.Line;
    EXPECT_EQ(R.NumFrames, C.Row.NumFrames) << C.Line;
    EXPECT_EQ(R.LoopingFrames, C.Row.LoopingFrames) << C.Line;
    EXPECT_EQ(R.FPS, C.Row.FPS) << C.Line;
    EXPECT_EQ(P.Animations[0].NumFrames, 2) << "no count adjustment after the failure";
  }
}

TEST(Animations, LinesBeyondTheTableAreIgnored) {
  std::string Cfg;
  for (int R = 0; R < 40; ++R) Cfg += Line(R, 2, 0, 10);
  TTempDir Dir;
  Q3Player P;
  P.LegsAnimation = 77;
  LoadAnimations(OnDisk(), P, Dir.Write("animation.cfg", Cfg));
  EXPECT_EQ(P.Animations[25].NumFrames, 1);
  EXPECT_EQ(P.Animations[25].FirstFrame, 25 - (13 - 6)) << "the 26th line fills row 25, shifted";
  EXPECT_EQ(P.LegsAnimation, 77) << "nothing after the table was written";
}

TEST(Animations, TheBytesReadAsTheFileWithTheSameReport) {
  std::string Table = "sex m\r\n// a comment\r\n";
  for (int R = 0; R < 25; ++R) Table += Line(100 + 10 * R, 3 + R % 4, R % 2, 15);
  std::string Long;
  for (int R = 0; R < 40; ++R) Long += Line(R, 2, 0, 10);
  std::string Word = Table;
  Word.replace(Word.find("230\t"), 3, "abc");  // the data line of row 13
  const std::string Cases[] = {Table, Long, Word, Table.substr(0, 200) + "\x1a" + Table.substr(200), "", "// none\n"};
  TTempDir Dir;
  for (const std::string& Cfg : Cases) {
    const std::string Name = Dir.Write("animation.cfg", Cfg);
    const TBytes Bytes(Cfg.begin(), Cfg.end());
    TLoadContext Loading;
    TReportCapture Report(Loading);
    Q3Player FromFile, FromBytes;
    // The file's failure raised by its loader; the same, from the bytes,
    // given by the reader.
    TLoadPlace FileAt;
    std::string FileError = "(no error)";
    try {
      LoadAnimationRows(Loading, FromFile.Animations, Name);
    } catch (const ELoadError& E) {
      FileError = E.Reason;
      FileAt = E.Place;
    }
    const std::vector<std::string> FileLines = Report.Lines;
    Report.Lines.clear();
    const TReadResult Bytes_ = ParseAnimations(FromBytes.Animations, Bytes, Name, &Loading.Report);
    SCOPED_TRACE(Cfg.substr(0, 40));
    EXPECT_EQ(Bytes_.IsBroken() ? Bytes_.Reason : std::string("(no error)"), FileError);
    EXPECT_EQ(Report.Lines, FileLines);
    ASSERT_EQ(FileLines.size(), 1u);
    EXPECT_EQ(TLoadPlace(Name, Bytes_.Line).Describe(), FileAt.FileName.empty() ? Name : FileAt.Describe());
    for (std::size_t R = 0; R < AnimationRows; ++R) {
      const TAnimation &A = FromFile.Animations[R], &B = FromBytes.Animations[R];
      EXPECT_TRUE(A.FirstFrame == B.FirstFrame && A.NumFrames == B.NumFrames && A.LoopingFrames == B.LoopingFrames &&
                  A.FPS == B.FPS)
          << R;
    }
  }
}

TEST(Animations, AMissingFileKeepsTheTable) {
  TTempDir Dir;
  Q3Player P;
  P.Animations[13].FirstFrame = 50;
  P.Animations[2].NumFrames = 9;
  LoadAnimations(OnDisk(), P, Dir.File("animation.cfg"));
  EXPECT_EQ(P.Animations[13].FirstFrame, 50);
  EXPECT_EQ(P.Animations[2].NumFrames, 9);
}

// ---------------------------------------------------------------- selection and stepping

TEST(SetAnimationTest, TheRowRanges) {
  Q3Player P;
  for (std::size_t R = 0; R < AnimationRows; ++R)
    P.Animations[R] = {std::int32_t(100 + R), 4, 0, std::int32_t(R)};
  auto Reset = [&] {
    for (TMD3Model* M : {&P.Lower, &P.Upper, &P.Head}) M->Anim = {1, 2, 3, 4, 5, 0.5f, 6.0f};
    P.LegsAnimation = P.TorsoAnimation = -1;
  };
  const TAnimState Untouched{1, 2, 3, 4, 5, 0.5f, 6.0f};
  auto Same = [](const TAnimState& A, const TAnimState& B) {
    return A.CurrentFrame == B.CurrentFrame && A.StartFrame == B.StartFrame && A.EndFrame == B.EndFrame &&
           A.NextFrame == B.NextFrame && A.FPS == B.FPS && A.Interpolation == B.Interpolation &&
           A.LastTime == B.LastTime;
  };
  for (std::uint32_t Row : {0u, 3u, 5u}) {
    Reset();
    SetAnimation(P, Row);
    for (const TAnimState* S : {&P.Lower.Anim, &P.Upper.Anim})
      EXPECT_TRUE(Same(*S, TAnimState{1, int(100 + Row), int(104 + Row), 4, int(Row), 0.5f, 6.0f})) << Row;
    EXPECT_EQ(P.LegsAnimation, int(Row));
    EXPECT_EQ(P.TorsoAnimation, int(Row));
  }
  for (std::uint32_t Row : {6u, 11u, 12u}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Upper.Anim, TAnimState{1, int(100 + Row), int(104 + Row), int(100 + Row), int(Row), 0.5f, 6.0f}));
    EXPECT_TRUE(Same(P.Lower.Anim, Untouched));
    EXPECT_EQ(P.TorsoAnimation, int(Row));
    EXPECT_EQ(P.LegsAnimation, -1);
  }
  for (std::uint32_t Row : {13u, 22u, 24u}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Lower.Anim, TAnimState{1, int(100 + Row), int(104 + Row), int(100 + Row), int(Row), 0.5f, 6.0f}));
    EXPECT_TRUE(Same(P.Upper.Anim, Untouched));
    EXPECT_EQ(P.LegsAnimation, int(Row));
    EXPECT_EQ(P.TorsoAnimation, -1);
  }
  for (std::uint32_t Row : {25u, 100u, static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-20)}) {
    Reset();
    SetAnimation(P, Row);
    EXPECT_TRUE(Same(P.Lower.Anim, Untouched) && Same(P.Upper.Anim, Untouched)) << Row;
    EXPECT_EQ(P.LegsAnimation, -1);
  }
  Reset();
  SetAnimation(P, 14);
  EXPECT_TRUE(Same(P.Head.Anim, Untouched)) << "the head is never given an animation";
}

TEST(AdvanceFrameTest, SteppingOverTime) {
  TAnimState S{0, 10, 12, 11, 20, 0, 1.0f};
  AdvanceFrame(S, 1.04f);
  EXPECT_EQ(S.Interpolation, 1.04f - 1.0f);
  EXPECT_EQ(S.CurrentFrame, 0) << "0.04 s is no more than 1/20 s: no step";
  EXPECT_EQ(S.LastTime, 1.0f);
  AdvanceFrame(S, 1.06f);
  EXPECT_EQ(S.CurrentFrame, 11);
  EXPECT_EQ(S.NextFrame, 12);
  EXPECT_EQ(S.LastTime, 1.06f);
  EXPECT_EQ(S.Interpolation, 0.0f) << "the time since the step just made";
  AdvanceFrame(S, 1.06f);  // the same time again: no step
  EXPECT_EQ(S.CurrentFrame, 11);
  EXPECT_EQ(S.Interpolation, 0.0f);
  // From the end frame the count wraps to the start.
  AdvanceFrame(S, 1.2f);
  EXPECT_EQ(S.CurrentFrame, 12);
  EXPECT_EQ(S.NextFrame, 10);
  // No catching up: one step however long the gap.
  AdvanceFrame(S, 100.0f);
  EXPECT_EQ(S.CurrentFrame, 10);
  EXPECT_EQ(S.NextFrame, 11);
  // A time before the last step: negative, and no step until it passes
  // the last step plus 1/FPS again.
  AdvanceFrame(S, 50.0f);
  EXPECT_LT(S.Interpolation, 0.0f);
  EXPECT_EQ(S.CurrentFrame, 10);
  AdvanceFrame(S, 100.04f);
  EXPECT_EQ(S.CurrentFrame, 10);
  AdvanceFrame(S, 100.06f);
  EXPECT_EQ(S.CurrentFrame, 11);
}

TEST(AdvanceFrameTest, TheIntervalIsComparedInExtendedPrecision) {
  // 0.05f lies just above 1/20: strictly more than the interval has passed.
  // (With the interval rounded to a single, 0.05f would equal it.)
  TAnimState S{0, 0, 5, 1, 20, 0, 0};
  AdvanceFrame(S, 0.05f);
  EXPECT_EQ(S.CurrentFrame, 1);
  EXPECT_EQ(S.LastTime, 0.05f);
}

TEST(StepFrameTest, PastTheLastFrameACounterHoldsTheTwoStepsPart) {
  constexpr std::int32_t Last = std::numeric_limits<std::int32_t>::max();
  struct TCase {
    TAnimState Before;
    TFrameOverflow Overflow;
    std::int32_t Next;  // after the step
  } Cases[] = {
      {{0, 10, 12, 11, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 12},
      {{0, 10, 12, 11, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, 12},
      {{0, 10, 12, 12, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 10},
      {{0, 10, 12, 12, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, 10},
      // The clock's step counts on in 64 bits: the row starts over.
      {{0, 5, Last, Last, 20, 0.5f, 1.0f}, TFrameOverflow::StartOver, 5},
      // The single step counts in 32 bits: it wraps, and goes on from there.
      {{0, 5, Last, Last, 20, 0.5f, 1.0f}, TFrameOverflow::Wrap, std::numeric_limits<std::int32_t>::min()},
  };
  for (const TCase& C : Cases) {
    TAnimState S = C.Before;
    StepFrame(S, 2.5f, C.Overflow);
    EXPECT_EQ(S.CurrentFrame, C.Before.NextFrame);
    EXPECT_EQ(S.NextFrame, C.Next) << C.Before.NextFrame << " " << int(C.Overflow);
    EXPECT_EQ(S.StartFrame, C.Before.StartFrame);
    EXPECT_EQ(S.EndFrame, C.Before.EndFrame);
    EXPECT_EQ(S.FPS, C.Before.FPS);
    EXPECT_EQ(S.LastTime, 2.5f);
    EXPECT_EQ(S.Interpolation, 0.0f);
  }
  // The clock steps as StartOver does.
  TAnimState S{0, 5, Last, Last, 20, 0, 1.0f};
  AdvanceFrame(S, 2.0f);
  EXPECT_EQ(S.CurrentFrame, Last);
  EXPECT_EQ(S.NextFrame, 5);
}

TEST(AdvanceFrameTest, ZeroAndNegativeFramesPerSecond) {
  TAnimState Still{3, 0, 9, 4, 0, 0, 0};
  for (float T : {0.5f, 10.0f, 100000.0f}) AdvanceFrame(Still, T);
  EXPECT_EQ(Still.CurrentFrame, 3) << "0 frames per second never steps";
  EXPECT_EQ(Still.Interpolation, 100000.0f);
  TAnimState Eager{3, 0, 9, 4, -5, 0, 0};
  AdvanceFrame(Eager, 0.001f);
  AdvanceFrame(Eager, 0.001f);
  EXPECT_EQ(Eager.CurrentFrame, 5) << "a negative rate steps on every call";
  // The first step after start-up: LastTime 0, the row's first frame.
  TAnimState First{0, 90, 105, 90, 10, 0, 0};
  AdvanceFrame(First, 2.5f);
  EXPECT_EQ(First.CurrentFrame, 90);
  EXPECT_EQ(First.NextFrame, 91);
}

// The pose at a time: the key frames and the blend computed here from the
// time in whole milliseconds, in integers, against PoseAt's from the time
// in seconds.
TEST(PoseAtTest, TheKeyFrameAndBlendAtATime) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max(), Min = std::numeric_limits<std::int32_t>::min();
  struct TCase {
    std::int32_t Start, End, FPS;
    std::int64_t Ms;  // the time
  } Cases[] = {
      {46, 53, 18, 0},          // 8 frames at 18 fps (a legs row, shifted): at 0, the first
      {46, 53, 18, 300},        // 5.4 steps
      {46, 53, 18, 600},        // 10.8: past the wrap
      {46, 53, 18, 2200},       // 39.6: the last frame, blending toward the first
      {61, 76, 10, 2200},       // 16 frames at 10 fps: 22 steps, past the last frame
      {61, 76, 10, 1550},       // the last frame, halfway to the first
      {61, 76, 10, 1600},       // a whole loop: the first again
      {5, 7, 1, 500},           // 1 fps
      {5, 7, 1, 2999},
      {5, 7, 1, 3000},
      {5, 7, 1, 1000000000},    // the option's largest time, a million seconds
      {0, 9, 25, 1160},         // 29 steps, though 1.16 * 25 is 28.999999999999996 in doubles
      {0, 9, 25, 2280},         // 57 steps, likewise
      {0, 99, 60, 2050},        // 123 steps, likewise
      {0, 15, 20, 999999950},   // 19999999 steps, at the top of the range
      {0, 15, 1000, 999999999}, // a thousand frames a second, a millisecond short of the top
      {Min, Max, 30, 999999999},  // the widest row a state holds
      {Max - 2, Max, 10, 250},  // the last frame a counter holds, next the first
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Start << "-" << C.End << " at " << C.FPS << " fps, " << C.Ms << " ms");
    const std::int64_t Frames = std::int64_t{C.End} - C.Start + 1;
    const std::int64_t Steps = C.Ms * C.FPS / 1000;
    const double Weight = double(C.Ms * C.FPS % 1000) / 1000;
    const std::int64_t Key = C.Start + Steps % Frames;
    const std::int64_t Next = Key == C.End ? C.Start : Key + 1;
    TAnimState S{12345, C.Start, C.End, 678, C.FPS, 0.7f, 3.0f};
    PoseAt(S, double(C.Ms) / 1000);
    EXPECT_EQ(S.CurrentFrame, Key);
    EXPECT_EQ(S.NextFrame, Next);
    EXPECT_NEAR(BlendWeight(S), Weight, 1e-6);
    EXPECT_EQ(S.StartFrame, C.Start);
    EXPECT_EQ(S.EndFrame, C.End);
    EXPECT_EQ(S.FPS, C.FPS);
    // The last step was made Steps / FPS from the start.
    EXPECT_NEAR(S.LastTime, double(Steps) / C.FPS, std::max(1e-6, double(Steps) / C.FPS * 1e-7));
  }
}

TEST(PoseAtTest, RowsWithoutARateOrFramesAndTheClockAfterThePose) {
  struct TCase {
    std::int32_t Start, End, FPS;
    std::int32_t Current, Next;  // after PoseAt
    bool Blends;                 // the fraction of a step left blends (toward the same frame, in a row of one)
  } Cases[] = {
      {20, 29, 0, 20, 21, false},    // no rate: the first frame, unblended
      {20, 29, -15, 20, 21, false},  // a negative one too
      {20, 20, 10, 20, 20, true},    // a row of one frame (a count of 0 or 1 in the file)
      {20, 17, 10, 20, 20, true},    // a negative count: the first frame alone, as the clock plays it
  };
  for (const TCase& C : Cases)
    for (double T : {0.0, 0.37, 1e6}) {
      SCOPED_TRACE(::testing::Message() << C.Start << "-" << C.End << " at " << C.FPS << " fps, " << T << " s");
      TAnimState S{7, C.Start, C.End, 8, C.FPS, 0.5f, 1.0f};
      PoseAt(S, T, 2.0);
      EXPECT_EQ(S.CurrentFrame, C.Current);
      EXPECT_EQ(S.NextFrame, C.Next);
      EXPECT_NEAR(BlendWeight(S), C.Blends && T == 0.37 ? 0.7 : 0.0, 1e-6);
      EXPECT_TRUE(std::isfinite(S.Interpolation) && std::isfinite(S.LastTime));
    }
  // A row started later: its first frame at its start, the pose counted
  // from there, and the last step at the time it was made.
  TAnimState S{0, 10, 13, 0, 10, 0, 0};
  PoseAt(S, 0, 7.5);
  EXPECT_EQ(S.CurrentFrame, 10);
  EXPECT_EQ(S.NextFrame, 11);
  EXPECT_EQ(S.Interpolation, 0.0f);
  EXPECT_EQ(S.LastTime, 7.5f);
  // The clock goes on from a pose without a jump: at 0.33 s of 10 fps the
  // fourth step (0.3 s) was made and the fifth (0.4 s) comes after 0.07 s
  // more.
  PoseAt(S, 0.33);
  EXPECT_EQ(S.CurrentFrame, 13);
  EXPECT_EQ(S.NextFrame, 10);
  AdvanceFrame(S, 0.33f);
  EXPECT_EQ(S.CurrentFrame, 13) << "no step at the time of the pose";
  EXPECT_NEAR(BlendWeight(S), 0.3, 1e-5);
  AdvanceFrame(S, 0.39f);
  EXPECT_EQ(S.CurrentFrame, 13);
  AdvanceFrame(S, 0.41f);
  EXPECT_EQ(S.CurrentFrame, 10) << "the next step once its time has passed";
  EXPECT_EQ(S.NextFrame, 11);
}
