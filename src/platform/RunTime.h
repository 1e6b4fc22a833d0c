// Run-time helpers: the exceptions with their German texts, file access
// (existence test, binary files, text files read line by line), the strict
// integer conversion and ASCII string helpers that the loaders rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Base of every exception the program raises; what() is the message.
class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : Message_(std::move(Message)) {}
  const char* what() const noexcept override { return Message_.c_str(); }
  const std::string& Message() const noexcept { return Message_; }

private:
  std::string Message_;
};

// Input/output error with its run-time error code.
class EInOutError : public Exception {
public:
  explicit EInOutError(int Code);
  int ErrorCode;
};

// A text that is no integer.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// An array sized to a negative length.
class ERangeError : public Exception {
public:
  ERangeError();
};

// A buffer that cannot be allocated.
class EOutOfMemory : public Exception {
public:
  EOutOfMemory();
};

// Where a load stands, for messages: the file being read and, in a text
// file, the line (1-based; 0 outside text files or before the first line).
struct TLoadPlace {
  std::string FileName;
  std::int32_t Line = 0;
  // "md3/upper.md3" or "md3/animation.cfg, line 30".
  std::string Describe() const;
};

// A failure while a file was read: the run time's own message (Reason),
// preceded by where it came from, "md3/animation.cfg, line 30: 'abc' ist
// kein gültiger Integerwert".
class ELoadError : public Exception {
public:
  ELoadError(const TLoadPlace& Where, const std::string& Why);
  TLoadPlace Place;
  std::string Reason;
};

// A failed assertion (used by the GL binding).
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
};

// A failure reported by the operating system or the window system.
class EOSError : public Exception {
public:
  using Exception::Exception;
};

// Input/output error codes of the run time.
enum : int {
  ioFileNotFound = 2,
  ioInvalidFileName = 3,
  ioTooManyOpenFiles = 4,
  ioAccessDenied = 5,
  ioReadBeyondEnd = 100,
  ioDiskFull = 101,
  ioInvalidInput = 106,
};

std::string InOutErrorMessage(int Code);
// The run-time code for a system errno value.
int InOutCodeFromErrno(int Err);
[[noreturn]] void RaiseInOutError(int Code);
[[noreturn]] void RaiseRangeError();

// True for a regular file that exists; a folder is no file.
bool FileExists(const std::string& Name);

// A file opened read-only for block reads. Every failure raises EInOutError.
class TBinaryFile {
public:
  TBinaryFile() = default;
  explicit TBinaryFile(const std::string& Name) { Open(Name); }
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;

  void Open(const std::string& Name);
  // Reads exactly Count bytes or raises ("Versuch hinter dem Dateiende zu lesen").
  void BlockRead(void* Buffer, std::size_t Count);
  // Reads up to Count bytes and returns how many arrived.
  std::size_t ReadSome(void* Buffer, std::size_t Count);
  void Seek(std::int64_t Position);
  std::int64_t Position();
  std::int64_t Size();
  void Close();
  bool IsOpen() const { return File_ != nullptr; }

private:
  std::FILE* File_ = nullptr;
};

// The lines of a byte source (anything with ReadSome and Close): a line
// ends at LF or CR LF, every CR is dropped from the line (so a lone CR
// disappears), the last line needs no line end, and a byte 0x1A ends the
// file. The source's own failures pass on as they are.
template <class TSource>
class TLineReader {
public:
  template <class... TArgs>
  explicit TLineReader(TArgs&&... Args) : Source_(std::forward<TArgs>(Args)...) {}
  // Gives the next line; false when no lines remain.
  bool ReadLine(std::string& Line) {
    Line.clear();
    if (Peek() < 0) return false;
    for (int C = Next(); C >= 0 && C != '\n'; C = Next())
      if (C != '\r') Line.push_back(static_cast<char>(C));
    ++LineNumber_;
    return true;
  }
  // The 1-based number of the line ReadLine gave last (0 before the first).
  std::int32_t LineNumber() const { return LineNumber_; }
  void Close() { Source_.Close(); }

private:
  int Peek() {  // the next byte, or -1 at the end of the file
    if (Ended_) return -1;
    if (At_ == Fill_) {
      Fill_ = Source_.ReadSome(Buffer_, sizeof Buffer_);
      At_ = 0;
      if (Fill_ == 0) {
        Ended_ = true;
        return -1;
      }
    }
    if (Buffer_[At_] == 0x1A) {  // end-of-file mark
      Ended_ = true;
      return -1;
    }
    return Buffer_[At_];
  }
  int Next() {
    const int C = Peek();
    if (C >= 0) ++At_;
    return C;
  }
  TSource Source_;
  unsigned char Buffer_[4096];
  std::size_t Fill_ = 0;
  std::size_t At_ = 0;
  bool Ended_ = false;
  std::int32_t LineNumber_ = 0;
};

// A text file of the file system, read line by line.
using TTextFile = TLineReader<TBinaryFile>;

// The strict integer conversion: optional leading spaces, then an optional
// sign and decimal digits, or (without sign) hexadecimal digits after "$",
// "x" or "0x". Anything else raises EConvertError with the text.
std::int32_t StrToInt(std::string_view Text);

// The platform's path separator.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// Upper-cases the ASCII letters a to z only.
std::string UpperCase(std::string_view Text);
// 1-based position of Sub in Text, 0 when absent.
int Pos(std::string_view Sub, std::string_view Text);
