#include "AnimationConfig.h"

#include "ByteReader.h"
#include "DataFiles.h"
#include "DataReader.h"
#include "LoadContext.h"
#include "LoadReport.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

// The text between two TABs; empty when the closing TAB is missing.
std::string Field(const std::string& Line, std::size_t Open, std::size_t Close) {
  if (Open == std::string::npos || Close == std::string::npos) return "";
  return Line.substr(Open + 1, Close - Open - 1);
}

std::int32_t Minus(std::int32_t A, std::int32_t B) {  // wraps, as 32-bit registers do
  // Unsigned subtraction wraps by definition, where signed overflow would be undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// The lines of File (a TLineReader) into the table, with the report's line
// of what was read; Line follows the lines.
template <class TText>
void ReadAnimationRows(TAnimationTable& Table, TText& File, const std::string& FileName, std::int32_t& Line,
                       const TLoadReport& Report, TAnimationLines* RowLines) {
  std::size_t Row = 0;
  std::int32_t Skipped = 0, Beyond = 0;
  std::string Text;
  while (File.ReadLine(Text)) {
    Line = File.LineNumber();
    if (Pos("sex", Text) || Pos("headoffset", Text) || Pos("footsteps", Text) || Text.empty() || Pos("//", Text) < 6) {
      ++Skipped;
      continue;
    }
    // The table has AnimationRows rows; further data lines have no place and
    // are ignored.
    if (Row >= AnimationRows) {
      ++Beyond;
      continue;
    }
    const std::size_t T1 = Text.find('\t');
    const std::size_t T2 = T1 == std::string::npos ? T1 : Text.find('\t', T1 + 1);
    const std::size_t T3 = T2 == std::string::npos ? T2 : Text.find('\t', T2 + 1);
    const std::size_t T4 = T3 == std::string::npos ? T3 : Text.find('\t', T3 + 1);
    TAnimation& A = Table[Row];
    if (RowLines) (*RowLines)[Row] = Line;
    A.FirstFrame = StrToInt(T1 == std::string::npos ? "" : Text.substr(0, T1));
    A.NumFrames = StrToInt(Field(Text, T1, T2));
    A.LoopingFrames = StrToInt(Field(Text, T2, T3));
    A.FPS = StrToInt(T3 == std::string::npos ? "" : Text.substr(T3 + 1, T4 == std::string::npos ? std::string::npos : T4 - T3 - 1));
    ++Row;
  }
  Line = 0;
  File.Close();
  std::string Said = "animations " + FileName + ": " + Counted(std::int64_t(Row), "row", "rows") + " read, " +
                     Counted(Skipped, "line", "lines") + " skipped";
  if (Beyond > 0) Said += ", " + Counted(Beyond, "data line", "data lines") + " beyond the table ignored";
  Report.Write(Said);
}

// Reads the rows through the line reader that Open makes; nothing leaves
// it: a failure is reported ("animations NAME, line N: failed (why)") and
// given as broken, with its line.
template <class TOpen>
TReadResult ReadRows(TAnimationTable& Table, TOpen&& Open, const std::string& FileName, const TLoadReport& Report,
                     TAnimationLines* RowLines = nullptr) {
  std::int32_t Line = 0;
  TReadResult Result = GuardRead([&] {
    auto File = Open();
    ReadAnimationRows(Table, *File, FileName, Line, Report, RowLines);
    return TReadResult::Read();
  });
  if (Result.IsBroken()) {
    Result.Line = Line;
    GuardRead([&] {
      Report.Write("animations " + TLoadPlace{FileName, Line}.Describe() + ": failed (" + Result.Reason + ")");
      return TReadResult::Read();
    });
  }
  return Result;
}

}  // namespace

bool LoadAnimationRows(const TLoadContext& Loading, TAnimationTable& Rows, const std::string& FileName) {
  const TLoadReport& Report = Loading.Report;
  const auto [Folder, Name] = SplitFileName(FileName);
  const TFileScope Scope(Loading, Folder);
  const auto Found = Scope.Find(Name);
  if (!Found) {
    Report.Write("animations " + FileName + ": missing");
    return false;
  }
  const std::string Path = Scope.NameOf(*Found);
  const TReadResult Result =
      ReadRows(Rows, [&] { return std::make_unique<TDataTextFile>(Scope.Files(), *Found); }, Path, Report);
  if (Result.IsBroken()) throw ELoadError(TLoadPlace{Path, Result.Line}, Result.Reason);
  return true;
}

std::int32_t LoadAnimations(const TLoadContext& Loading, TAnimationTable& Table, const std::string& FileName) {
  if (!LoadAnimationRows(Loading, Table, FileName)) return 0;
  return FinishAnimationTable(Table);
}

TReadResult ParseAnimations(TAnimationTable& Rows, std::span<const std::uint8_t> Bytes, const std::string& FileName,
                            const TLoadReport* Report, TAnimationLines* RowLines) {
  const TLoadReport Silent;
  return ReadRows(Rows, [&] { return std::make_unique<TLineReader<TByteReader>>(Bytes); }, FileName,
                  Report ? *Report : Silent, RowLines);
}

std::int32_t FinishAnimationTable(TAnimationTable& Table) {
  // The legs' first row follows the torso's rows in the file's numbering,
  // and starts where the torso's first row starts in the legs' own.
  const std::int32_t Shift = Minus(Table[FirstLegsRow].FirstFrame, Table[FirstTorsoRow].FirstFrame);
  // With the torso starting at 90 and the legs at 153 the shift is 63: row 13 becomes 90, and a
  // legs row at 160 becomes 97. Shift is taken before the loop because the loop changes row 13
  // itself.
  for (std::size_t R = FirstLegsRow; R < AnimationRows; ++R) Table[R].FirstFrame = Minus(Table[R].FirstFrame, Shift);
  // A count of 30 becomes 29, the offset of the last frame; 0 stays 0 instead of turning negative.
  for (TAnimation& A : Table)
    if (A.NumFrames > 0) --A.NumFrames;
  return Shift;
}

std::vector<std::string> AnimationListLines(const TAnimationTable& Rows) {
  std::vector<std::string> Lines;
  // Bounded by the names, so the table's extra row is not listed.
  for (std::size_t Row = 0; Row < AnimationNames.size(); ++Row) {
    const TAnimation& A = Rows[Row];
    const TAnimationPart Part = PartOfRow(static_cast<std::int32_t>(Row));
    char Line[160];
    std::snprintf(Line, sizeof Line, "%-14s first %4ld  frames %3ld  looping %3ld  fps %3ld  %s", AnimationNames[Row],
                  long(A.FirstFrame), long(A.NumFrames), long(A.LoopingFrames), long(A.FPS),
                  Part == TAnimationPart::Both ? "legs and torso" : Part == TAnimationPart::Torso ? "torso" : "legs");
    Lines.emplace_back(Line);
  }
  return Lines;
}
