// The image lookup for skins and for the room: a picture found on the
// data-file stack as a skin or the room names it, read by the reader of the
// found file's extension, with its line in the load report.
#pragma once

#include "glBMP.h"

#include <optional>
#include <string>
#include <string_view>

class TFileScope;
struct TDataFile;

// Reads a picture as skins and room textures name it: the file found by
// the image lookup of TDataFiles::FindImage in Folder (see TFileScope; the
// reader chosen by the extension of the file found), or, when none is
// found, no picture. Writes the load
// report's line. Place, when given, is set to the file being read.
bool LoadImageFile(TGLBMP& Picture, const std::string& Folder, const std::string& Name, TLoadPlace* Place = nullptr);

// The same for a file already looked up in Scope (none: missing). Asked is
// the name the report gives a missing picture; Name the name as the skin
// or the room wrote it (compared with the name found).
bool ReadFoundImage(TGLBMP& Picture, const TFileScope& Scope, const std::string& Asked, std::string_view Name,
                    const std::optional<TDataFile>& Found, TLoadPlace* Place);
