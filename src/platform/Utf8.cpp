/*
 * Converts names and arguments between UTF-8 and what the system calls expect. The Windows half
 * passes everything through Wide and Narrow, a pair of UTF-16 converters, before or after the wide
 * system call. The other half hands the bytes on unchanged. Both define the same four functions,
 * so a change to one signature must be made in both.
 */
#include "Utf8.h"

#ifdef _WIN32
// The only unit with windows.h: it includes none of the platform headers
// whose stand-ins take the Win32 names.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring Wide(std::string_view Text) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (Text.empty()) return {};
  const int Size = static_cast<int>(Text.size());
  // The first call only measures; the second fills a string of exactly that size. As the input
  // length is explicit, no terminator is counted or written.
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, nullptr, 0);
  std::wstring Result(static_cast<std::size_t>(Length > 0 ? Length : 0), L'\0');
  if (Length > 0) MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, Result.data(), Length);
  return Result;
}

std::string Narrow(std::wstring_view Text) {
  if (Text.empty()) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
  std::string Result(static_cast<std::size_t>(Length > 0 ? Length : 0), '\0');
  if (Length > 0) WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Result.data(), Length, nullptr, nullptr);
  return Result;
}

}  // namespace

std::filesystem::path Utf8Path(std::string_view Name) { return std::filesystem::path(Wide(Name)); }

std::string Utf8Name(const std::filesystem::path& Path) { return Narrow(Path.native()); }

std::FILE* OpenUtf8(const std::string& Name, const char* Mode) {
  return _wfopen(Wide(Name).c_str(), Wide(Mode).c_str());
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int Count = 0;
  // If Windows can't split the command line, the result is null and argv is used instead.
  if (LPWSTR* Args = CommandLineToArgvW(GetCommandLineW(), &Count)) {
    std::vector<std::string> Result;
    for (int I = 1; I < Count; ++I) Result.push_back(Narrow(Args[I]));
    // The argument array belongs to the caller and is freed with LocalFree, after the strings have
    // been copied out.
    LocalFree(Args);
    return Result;
  }
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#else

std::filesystem::path Utf8Path(std::string_view Name) { return std::filesystem::path(std::string(Name)); }

std::string Utf8Name(const std::filesystem::path& Path) { return Path.native(); }

std::FILE* OpenUtf8(const std::string& Name, const char* Mode) { return std::fopen(Name.c_str(), Mode); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Skips the program's name; with argc 0 both ends are argv and the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#endif
