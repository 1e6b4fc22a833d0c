// Paths of the data-file stack, named from the data root with '/' between
// their parts, as every file of the stack is named (DataFiles.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True for a path that may be looked up: relative, '/' between non-empty
// parts none of which is "." or "..", and no backslash, colon or NUL.
bool IsDataPath(std::string_view Path);

// Lower-cases the ASCII letters A to Z only.
std::string LowerCase(std::string_view Text);

// A path as the games' own files write some (a weapon's shader records, a
// shader's stage images: "models\weapons2\bfg\bfgtube"), each '\' read as
// '/'. The result is looked up as any path is: IsDataPath still refuses
// "..", absolute names and drive letters.
std::string ForwardSlashes(std::string_view Path);

// The path without the '/'s it starts with (shader and image names are
// written with or without them); empty when it is nothing else.
std::string WithoutLeadingSlashes(std::string_view Path);

// The last part of a data path: what follows its last '/' (all of it
// without one).
std::string LastPart(std::string_view Path);

// The parts of a path between its '/'; no check.
std::vector<std::string_view> PartsOf(std::string_view Path);
// A name that may stand as one part of a path: not empty, not "." or "..",
// without '/', backslash, colon or NUL.
bool IsPartName(std::string_view Part);
