// File names, paths and the command line in UTF-8 on every platform.
//
// The program keeps every name as UTF-8 bytes. On Windows the narrow calls
// (fopen, a std::filesystem::path made from a std::string, argv) take the
// ANSI code page instead, where a name outside it (CJK letters in a German
// locale, say) cannot be written at all; these go through UTF-16 there.
// Elsewhere they pass the bytes through as they stand.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The path of a UTF-8 name, and the UTF-8 name of a path. Bytes that are no
// UTF-8 become U+FFFD on Windows; nothing throws.
std::filesystem::path Utf8Path(std::string_view Name);
std::string Utf8Name(const std::filesystem::path& Path);

// std::fopen by a UTF-8 name.
std::FILE* OpenUtf8(const std::string& Name, const char* Mode);

// The arguments after the program's name, in UTF-8: on Windows from the
// wide command line (argv holds them in the ANSI code page), elsewhere argv
// as it stands.
std::vector<std::string> ProgramArguments(int argc, char** argv);
