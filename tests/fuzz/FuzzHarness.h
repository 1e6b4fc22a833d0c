// What the fuzz targets' files share: the harness's steps and the fixed player's files (FuzzTargets.cpp).
#pragma once

#include "DataFiles.h"
#include "FuzzTargets.h"
#include "SampleWriters.h"

#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

// The bytes of a fixture entry or an input, as the writers take them.
sample::TBytes Copy(TInput Bytes);
sample::TBytes Copy(std::string_view Text);

// An archive held in memory on top of Files; one that does not open is a
// fault of this harness, not of the code under test.
void AddArchive(TDataFiles& Files, const std::string& Name, sample::TBytes Bytes);

// Runs one step; the program's own run-time errors are a correct outcome.
// Anything else (std::bad_alloc, std::length_error, ...) leaves the target
// and is a finding.
void Guard(TOutcome& Outcome, const std::function<void()>& Step);

// Entries of the known-open list: a check of this harness named there is
// not made while the fault it shows is still open.
bool CheckIsOn(const std::string& Name);

// The fixed player's folder on the stack: where the sample player's skins
// (the skin seeds) point, so that their paths from the root are found too.
inline const std::string FixtureFolder = "models/players/kelvarin/";

// The images that the skin lines may name, as one archive in memory: good
// ones (stored and deflated entries), a cut-off one, an empty one, and a
// folder named like an image (a directory entry with a file inside it).
// Made once; each input gets a copy.
const sample::TBytes& FixtureArchive();

// The fixed model's file (three frames, tag_torso and tag_head, meshes named
// as skins name them), made once.
const sample::TBytes& FixtureModelBytes();

}  // namespace fuzz
