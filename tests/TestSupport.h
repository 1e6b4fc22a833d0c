// Shared helpers of the tests: a fresh start for every test, temporary
// folders and files, the program started and drawn headless.
#pragma once

#include "Forms.h"
#include "GLTestContext.h"
#include "LoadContext.h"
#include "ReadResult.h"
#include "OpenGL12.h"
#include "ViewerOptions.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// The characters of Text as bytes: a small file made in a test.
inline TBytes Bytes(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

// Puts the process back as it was before the first test: the working
// directory the binary started in, no forms (and with them no program
// context, no scene and no load context), no key-state source, no pending
// events. The test binary runs it around every test (InstallFreshStart), so
// that each test runs as it would alone, in any order.
void StartAfresh();
// Registers StartAfresh before and after every test; the working directory
// of the moment is the one restored. Called once, by the test binary's main.
void InstallFreshStart();
// True once a fresh start between tests failed (the run then fails).
bool FreshStartFailed();

// The message of the exception that Action raises, or "(no error)".
std::string MessageOf(const std::function<void()>& Action);
// The run time's message of the load error that Action raises (ELoadError's
// Reason, without the file), the message of another exception, or "(no
// error)".
std::string ReasonOf(const std::function<void()>& Action);
// What a reader's result says of its file: the reason of a broken one, or
// "(no error)".
std::string ReasonOf(const TReadResult& Result);

class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return Path_; }
  // Full path of a name inside the folder, as a string.
  std::string File(const std::string& Name) const { return (Path_ / Name).string(); }
  std::string Write(const std::string& Name, const TBytes& Bytes) const;
  std::string Write(const std::string& Name, const std::string& Text) const;

private:
  std::filesystem::path Path_;
};

// An archive's members made in a test, by name, in order.
using TMembers = std::vector<std::pair<std::string, TBytes>>;
// Writes Members as a deflated archive (sample::EncodeZip) to FileName.
void WriteZip(const std::string& FileName, const TMembers& Members);

// The sample player's files by name (sample::WriteSamplePlayer's md3/
// folder): the three models, the default skins, animation.cfg and the
// pictures.
std::map<std::string, TBytes> SamplePlayerFiles();

struct TRGBA {
  std::uint8_t r, g, b, a;
  bool operator==(const TRGBA&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TRGBA& P);

// The colour buffer of the current context, bottom row first.
std::vector<TRGBA> ReadFramebuffer(int Width, int Height);

// Records the largest single allocation made through operator new while it
// lives (the test binary replaces the global operator new).
class TAllocationWatch {
public:
  TAllocationWatch();
  ~TAllocationWatch();
  std::size_t Largest() const;
  // Every byte allocated while it lives, freed or not: a bound on the peak.
  std::size_t Total() const;
};

// While it lives, every allocation through operator new of more than Bytes
// throws std::bad_alloc, as on a machine out of memory.
class TAllocationLimit {
public:
  explicit TAllocationLimit(std::size_t Bytes);
  ~TAllocationLimit();
  TAllocationLimit(const TAllocationLimit&) = delete;
  TAllocationLimit& operator=(const TAllocationLimit&) = delete;

private:
  std::size_t Before_;
};

// While it lives, the next allocation through operator new of more than
// Above bytes throws std::bad_alloc (once), as if memory had run out.
class TFailAllocation {
public:
  explicit TFailAllocation(std::size_t Above);
  ~TFailAllocation();
  bool Fired() const;
};

// A load context without a stack or a data folder, its report off: the
// loaders read what they are given by its path on disk (the tests give
// them absolute paths).
const TLoadContext& OnDisk();
// A load context whose data folder is Folder (the working directory of the
// moment when empty), with an empty stack: what the program is given when
// a test starts it without its command line.
std::unique_ptr<TLoadContext> NewContext(const std::filesystem::path& Folder = {});
// Starts the program as its entry does, on the headless driver, with the
// working directory in Folder (when given), the viewer's Options and the
// load context Loading (none: NewContext of the working directory), and
// runs its first resize. Every start is a fresh one: the forms of an
// earlier start are gone, and the new form (Form1) has a new scene record.
void StartProgram(const std::filesystem::path& Folder = {}, const TViewerOptions& Options = {},
                  std::unique_ptr<TLoadContext> Loading = nullptr);
// The scene record of the program started last (Scene.h).
struct TScene;
TScene& Scene();
// The load context of the program started last.
TLoadContext& Loading();

// Draws one frame with RenderScene into the program's context and reads
// back colour and stencil (bottom row first). Leaves the context released.
struct TFrame {
  int Width = 0, Height = 0;
  std::vector<TRGBA> Colour;
  std::vector<std::uint8_t> Stencil;
  std::vector<float> Depth;
  const TRGBA& At(int X, int Y) const { return Colour[std::size_t(Y) * Width + X]; }
};
TFrame DrawFrame();
// The pixels whose colours differ between two frames (one more when their
// sizes differ).
std::size_t Differing(const TFrame& A, const TFrame& B);
// One pass of the program's own frame loop (prepare, update, draw, the
// buffer view, the overlay, F12's screenshot), the colour read before the
// swap, where a --screenshot run reads it.
TFrame LoopFrame();

// Writes a frame as PNG into the build tree's screenshot folder, for people
// to look at.
void SavePicture(const std::string& Name, const TFrame& Frame);
// The frame's colour buffer as bytes, RGBA, bottom row first (as WritePNG
// takes a picture).
std::vector<std::uint8_t> FrameBytes(const TFrame& Frame);

// The camera as the frame defines it, worked out here without GL: the
// modelview matrix (column-major, as glGetDoublev returns it) of a
// translation by (0, -4, -Distance) after a turn of Tilt degrees about x
// after a turn of Turn degrees about y.
std::array<double, 16> CameraMatrix(double Turn, double Tilt, double Distance);
// The modelview matrix the program's context holds now (after a frame, its
// camera), column-major.
std::vector<double> Camera();
// The eye of a modelview matrix without scaling: where it puts the origin
// of eye space, in world coordinates.
std::array<double, 3> EyeOfMatrix(const double* Modelview);

// Reads a PNG file with libpng's own reader, as any viewer would: RGBA,
// top row first. A file that is no PNG adds a test failure.
struct TPNGRead {
  int Width = 0, Height = 0;
  bool HasAlpha = false;
  std::vector<std::uint8_t> RGBA;
};
TPNGRead ReadPNG(const std::string& FileName);

// Window coordinates of a world point under the camera of the last frame.
struct TScreenPoint {
  double X, Y;
  bool Inside(int Width, int Height) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }
};
TScreenPoint Project(double X, double Y, double Z);
// The window depth of the world plane z = 0 seen through a pixel.
double MirrorPlaneDepth(double WindowX, double WindowY);

// Turns the report of a load context on and collects its lines from then
// on (they stay with the capture, which may go before the context).
class TReportCapture {
public:
  explicit TReportCapture(TLoadContext& Loading);
  TReportCapture(const TReportCapture&) = delete;
  TReportCapture& operator=(const TReportCapture&) = delete;
  bool Has(const std::string& Line) const;
  // Every line, each with its line end.
  std::string All() const;

private:
  std::shared_ptr<std::vector<std::string>> Shared_;

public:
  std::vector<std::string>& Lines;
};

// Input events for the window of the program started last (Form1), made
// as SDL delivers them; Push hands one to SDL and lets the program handle
// it.
namespace input {
void Push(SDL_Event Event);
SDL_Event Button(Uint32 Type, Uint8 Which, int X, int Y, int Clicks = 1);
SDL_Event Motion(int X, int Y, Uint32 Buttons);
SDL_Event Wheel(int Notches);
SDL_Event Key(SDL_Keycode Code, bool Repeat = false);
// Each character of Keys typed on the form, as the keyboard gives it.
void Type(const std::string& Keys);
// Button Which down at (X0, Y0), moved through the middle to (X1, Y1), up.
void Drag(Uint8 Which, int X0, int Y0, int X1, int Y1);
}  // namespace input
