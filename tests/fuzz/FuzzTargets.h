// The readers' fuzz targets as plain functions: each runs its input through
// the program's own code path from memory, no file or folder written. The
// targets that read through a data-file stack (skin, shader) get one of
// archives held in memory, their fixed files in one and the input in
// another, made anew for every input. The libFuzzer entries and the
// regression test call the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

using TInput = std::span<const std::uint8_t>;

struct TOutcome {
  bool Raised = false;   // the program raised its own run-time error: a correct outcome
  std::string Message;   // that error's message
  // Broken promises the code path would not crash on by itself (a picture
  // whose pixels do not match its size, ...). Empty when all is well.
  std::vector<std::string> Violations;
  // Meshes (skin) or pictures (images) that ended up with pixels; shaders
  // read (shader).
  int Pictures = 0;
};

// ParseModel, then the drawing walk with frames inside and outside the
// model's own.
TOutcome RunModel(TInput Input);
// The input worn as a skin (WearSkinFile: LoadSkin, each picture made a
// texture) on a fixed small model, the input and the fixed images in
// archives in memory on the stack of a load context of the run's own.
TOutcome RunSkin(TInput Input);
// ParseAnimations and the table finished as the player's loading does,
// SetAnimation of every row and a few drawn steps.
TOutcome RunAnimations(TInput Input);
// The reader that the extension (".bmp", ".tga", ".jpg", ".png") chooses
// in the table of kinds, over the input's bytes into a texture, then the
// upload that a skin's picture gets.
TOutcome RunImage(TInput Input, const std::string& Extension);
// The input opened as a .pk3 archive in memory: every folder listed, every
// entry found and read, the image lookup and the player listing run on it.
TOutcome RunArchive(TInput Input);

// The input's central directory read by the program's own reader and by
// libzip: what the reader reads, libzip reads alike (the same entries in
// the same order, with the same names, methods, encryption, sizes and
// checksums); and the input as an archive of two stacks, one reading its
// directory so (libzip taking over what it refuses), one by libzip alone:
// the same files listed, each read to the same bytes or refused in the
// same line, the same sizes told.
TOutcome RunDirectory(TInput Input);

// A shader script: read from the bytes, every record walked and its
// bounds checked, the load-report lines made, every stage's values
// computed at a few times; then read as one script of a stack between two
// fixed ones, each name looked up in the library.
TOutcome RunShader(TInput Input);

// A shader script as the only script of a stack in memory, over the skin
// target's images, drawn in the game look:
// a fixed player's meshes wear, in two rounds, every name the script
// defines and paths of the other kinds (none, "null", images found, missing
// and unreadable), each drawing (reflected and direct) at a few times; the
// textures, buffers and stages kept are checked against their bounds.
TOutcome RunLook(TInput Input);

// The targets by name, as the fuzz folders name them ("model", "skin",
// "animations", "bmp", "tga", "jpeg", "png", "archive", "directory", "shader",
// "look");
// false for an unknown name.
bool RunTarget(const std::string& Target, TInput Input, TOutcome& Outcome);
const std::vector<std::string>& TargetNames();

// The entries of tests/fuzz/known-open.txt, without comments and blanks:
// "TARGET/NAME" for a committed input whose fault is still open, "check
// NAME" for a check of the harness that shows such a fault.
std::vector<std::string> KnownOpenEntries();

// The libFuzzer side: prints the violations and aborts when there are any.
void Check(const TOutcome& Outcome);

}  // namespace fuzz
