/*
 * Supplies the error, file and text helpers behind the loaders. Failed file operations are turned
 * from errno into run-time codes and thrown as EInOutError, whose German message is built from the
 * code. TBinaryFile wraps one C stream and clears errno before each operation, so that the value
 * read after a failure belongs to that operation. Text conversion is strict: one stray character
 * rejects the whole text.
 */
#include "RunTime.h"

#include "Utf8.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

std::string FormatCode(int Code) {
  switch (Code) {
    case ioFileNotFound: return "Datei nicht gefunden";
    case ioInvalidFileName: return "Ungültiger Dateiname";
    case ioTooManyOpenFiles: return "Zu viele geöffnete Dateien";
    case ioAccessDenied: return "Dateizugriff verweigert";
    case ioReadBeyondEnd: return "Versuch hinter dem Dateiende zu lesen";
    case ioDiskFull: return "Zu wenig Speicherplatz";
    case ioInvalidInput: return "Ungültige numerische Eingabe";
    // Codes without a text of their own keep their number, so 103 reads "E/A-Fehler 103".
    default: return "E/A-Fehler " + std::to_string(Code);
  }
}

[[noreturn]] void RaiseFromErrno() { RaiseInOutError(InOutCodeFromErrno(errno)); }

// Uses the 64-bit variants on Windows, where plain fseek takes a 32-bit long; Tell does the same
// for ftell.
bool SeekTo(std::FILE* File, std::int64_t Offset, int Origin) {
#ifdef _WIN32
  return _fseeki64(File, Offset, Origin) == 0;
#else
  return fseeko(File, static_cast<off_t>(Offset), Origin) == 0;
#endif
}

std::int64_t Tell(std::FILE* File) {
#ifdef _WIN32
  return _ftelli64(File);
#else
  return static_cast<std::int64_t>(ftello(File));
#endif
}

}  // namespace

EInOutError::EInOutError(int Code) : Exception(FormatCode(Code)), ErrorCode(Code) {}
ERangeError::ERangeError() : Exception("Fehler bei Bereichsprüfung") {}
EOutOfMemory::EOutOfMemory() : Exception("Zu wenig Arbeitsspeicher") {}

std::string TLoadPlace::Describe() const {
  return Line > 0 ? FileName + ", line " + std::to_string(Line) : FileName;
}

namespace {
// A reason that names its file already (an archive's refusal does) is not
// named twice.
std::string Placed(const TLoadPlace& Where, const std::string& Why) {
  const std::string At = Where.Describe() + ": ";
  return Why.rfind(At, 0) == 0 ? Why : At + Why;
}
}  // namespace

ELoadError::ELoadError(const TLoadPlace& Where, const std::string& Why)
    : Exception(Placed(Where, Why)), Place(Where), Reason(Why) {}

std::string InOutErrorMessage(int Code) { return FormatCode(Code); }

int InOutCodeFromErrno(int Err) {
  switch (Err) {
    case ENOENT: return ioFileNotFound;
    case ENAMETOOLONG: return ioInvalidFileName;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return ioAccessDenied;
    case ENOSPC: return ioDiskFull;
    default: return Err;
  }
}

void RaiseInOutError(int Code) { throw EInOutError(Code); }
void RaiseRangeError() { throw ERangeError(); }

bool FileExists(const std::string& Name) {
  std::error_code Error;
  // The error_code overload reports a failed lookup as false instead of throwing.
  return !Name.empty() && std::filesystem::is_regular_file(Utf8Path(Name), Error);
}

TBinaryFile::~TBinaryFile() {
  // The result of fclose is ignored here because a destructor must not throw; call Close to learn
  // of a failure.
  if (File_) std::fclose(File_);
}

void TBinaryFile::Open(const std::string& Name) {
  // Closes the previous file first, so after a failed Open the object is closed rather than still
  // on the old file.
  Close();
  std::error_code Error;
  // On some systems fopen succeeds on a folder and only the read fails, so folders are refused up
  // front.
  if (std::filesystem::is_directory(Utf8Path(Name), Error)) RaiseInOutError(ioAccessDenied);
  errno = 0;
  File_ = OpenUtf8(Name, "rb");
  if (!File_) RaiseInOutError(errno ? InOutCodeFromErrno(errno) : ioFileNotFound);
}

void TBinaryFile::BlockRead(void* Buffer, std::size_t Count) {
  // The bytes that did arrive are already in Buffer, and the position has moved past them, when
  // this raises.
  if (ReadSome(Buffer, Count) != Count) RaiseInOutError(ioReadBeyondEnd);
}

std::size_t TBinaryFile::ReadSome(void* Buffer, std::size_t Count) {
  if (!File_) RaiseInOutError(103);  // file not open
  if (Count == 0) return 0;
  errno = 0;
  std::size_t Got = std::fread(Buffer, 1, Count, File_);
  // A short count at the end of the file is no error; only a stream error raises.
  if (Got < Count && std::ferror(File_)) RaiseFromErrno();
  return Got;
}

void TBinaryFile::Seek(std::int64_t Offset) {
  if (!File_) RaiseInOutError(103);
  if (Offset < 0) RaiseInOutError(131);  // negative seek
  errno = 0;
  if (!SeekTo(File_, Offset, SEEK_SET)) RaiseFromErrno();
}

std::int64_t TBinaryFile::Position() {
  if (!File_) RaiseInOutError(103);
  errno = 0;
  std::int64_t At = Tell(File_);
  if (At < 0) RaiseFromErrno();
  return At;
}

std::int64_t TBinaryFile::Size() {
  // Remembers the position, and raises if no file is open. The size is found by seeking to the
  // end, after which the position is restored for the next read.
  std::int64_t At = Position();
  errno = 0;
  if (!SeekTo(File_, 0, SEEK_END)) RaiseFromErrno();
  std::int64_t End = Tell(File_);
  if (End < 0 || !SeekTo(File_, At, SEEK_SET)) RaiseFromErrno();
  return End;
}

void TBinaryFile::Close() {
  if (!File_) return;
  std::FILE* File = File_;
  // Cleared before fclose, since the stream is gone even when fclose reports an error; otherwise
  // the destructor would close it again.
  File_ = nullptr;
  errno = 0;
  if (std::fclose(File) != 0) RaiseFromErrno();
}

std::int32_t StrToInt(std::string_view Text) {
  // Never returns; the declared result type only allows "return Fail()" in the branches below.
  auto Fail = [&]() -> std::int32_t {
    throw EConvertError("'" + std::string(Text) + "' ist kein gültiger Integerwert");
  };
  std::size_t I = 0;
  while (I < Text.size() && Text[I] == ' ') ++I;
  if (I == Text.size()) return Fail();

  auto HexDigit = [](char C) -> int {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };

  // 0 means no hexadecimal prefix. A prefix takes at least one character, so a real start is 1 or
  // more.
  std::size_t HexStart = 0;
  if (Text[I] == '$' || Text[I] == 'x' || Text[I] == 'X')
    HexStart = I + 1;
  else if (Text[I] == '0' && I + 1 < Text.size() && (Text[I + 1] == 'x' || Text[I + 1] == 'X'))
    HexStart = I + 2;
  if (HexStart) {
    if (HexStart == Text.size()) return Fail();
    std::uint64_t Value = 0;
    for (std::size_t J = HexStart; J < Text.size(); ++J) {
      int D = HexDigit(Text[J]);
      if (D < 0) return Fail();
      Value = Value * 16 + static_cast<unsigned>(D);
      // Checked after every digit, so Value cannot overflow its 64 bits however long the text is.
      if (Value > 0xFFFFFFFFu) return Fail();  // more than 32 bits
    }
    // All 32 bits are accepted and reinterpreted as signed: "$FFFFFFFF" gives -1, "$10" gives 16.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value));
  }

  bool Negative = false;
  if (Text[I] == '+' || Text[I] == '-') {
    Negative = Text[I] == '-';
    ++I;
  }
  if (I == Text.size()) return Fail();
  std::int64_t Value = 0;
  for (; I < Text.size(); ++I) {
    char C = Text[I];
    if (C < '0' || C > '9') return Fail();
    Value = Value * 10 + (C - '0');
    // Lets 2147483648 through because the sign is applied later: "-2147483648" is valid, while the
    // same digits without a minus fail at the last check.
    if (Value > 2147483648LL) return Fail();
  }
  if (Negative) Value = -Value;
  if (Value > 2147483647LL) return Fail();
  return static_cast<std::int32_t>(Value);
}

std::string UpperCase(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Result;
}

int Pos(std::string_view Sub, std::string_view Text) {
  // An empty Sub counts as absent; find would report it at the start, giving 1.
  if (Sub.empty()) return 0;
  std::size_t At = Text.find(Sub);
  return At == std::string_view::npos ? 0 : static_cast<int>(At) + 1;
}
