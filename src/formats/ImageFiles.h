// Pictures from files: a file on disk read by the reader its extension
// chooses, and the image lookup of the skins and the room on the data-file
// stack (another extension of the table when the name's own is missing),
// with its line in the load report.
#pragma once

#include "DataFiles.h"
#include "Picture.h"
#include "RunTime.h"

#include <optional>
#include <string>
#include <string_view>

// Drops the picture, then reads the file with the reader its extension
// chooses (".bmp", ".jpg", ".tga", ".png" in any case): "unsupported
// extension" for another, "missing" for no file. A BMP or TGA file that
// cannot be read raises the run time's error, a JPEG or PNG one gives
// "unreadable file".
bool LoadImage(TPicture& Picture, const std::string& FileName);

// An image: Find of the path; else, when the path ends in one of the
// table's extensions (any case), Find of the path with each other of them,
// in the lookup order (".tga", ".jpg", ".png", ".bmp"), in place of its own
// (a last part without a dot gets each of them appended; any other
// extension none).
std::optional<TDataFile> FindImage(const TDataFiles& Files, std::string_view Path);
// The same in a folder (TFileScope::Find's rules).
std::optional<TDataFile> FindImage(const TFileScope& Scope, std::string_view Name);
// The same by a path from the data root, where the folder has one
// (TFileScope::FindFromRoot).
std::optional<TDataFile> FindImageFromRoot(const TFileScope& Scope, std::string_view Path);

// Reads an image that the lookup gave (Found; none: the picture is
// dropped) and writes its line of the load report. Asked is the name the
// report gives a missing picture; Name the name as the skin or the room
// wrote it (compared with the name found). Place, when given, is set to the
// file being read. A loose file is read as LoadImage reads it, an archive
// entry from its bytes, the reader chosen by the extension of the file
// found either way.
bool ReadFoundImage(TPicture& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadPlace* Place);

// Reads a picture as skins and room textures name it: the file found by
// the image lookup in Folder (see TFileScope), or, when none is found, no
// picture. Writes the load report's line. Place, when given, is set to the
// file being read.
bool LoadImageFile(TPicture& Picture, const std::string& Folder, const std::string& Name, TLoadPlace* Place = nullptr);
