/*
 * Gives each test a program in a known state and the means to drive it and look at its output. A
 * listener calls StartAfresh before and after every test, StartProgram then builds the form, and
 * the helpers below work on that form through the global Form1. DrawFrame draws one frame, reads
 * it back and keeps its matrices, which Project and MirrorPlaneDepth use, so it has to run before
 * them. The global operators new and delete are replaced here too, so that the watch, limit and
 * failure objects can observe or refuse allocations through shared atomics.
 */
#include "TestSupport.h"

#include "DataFiles.h"
#include "SampleData.h"
#include "SampleWriters.h"
#include "Screenshot.h"
#include "Viewer.h"
#include "WinApi.h"
#include "FrameUpdate.h"
#include "GameLookPrepare.h"
#include "kelvarin_main.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>

#include <unistd.h>

// ---------------------------------------------------------------- a fresh start

namespace {

// The program of the last start goes: its form with the scene record, and
// the form's context. The record's textures go first, while that context is
// current, so that their names are freed in the context that made them
// (freed later, in another context, they would free that context's
// textures of the same numbers); then the context, then the window.
void ForgetProgram() {
  // Without both a window and a context there are no GL names to free, and the forms are simply
  // destroyed.
  if (Form1 && Form1->WindowDC && Form1->RenderContext) {
    const HGLRC RC = Form1->RenderContext;
    ActivateContext(Form1->WindowDC, RC);
    TScene& S = Form1->Scene;
    S.MirrorTexture.reset();
    S.FloorTexture.reset();
    S.WallTexture.reset();
    for (TMD3Model* Part : {&S.Player.Lower, &S.Player.Upper, &S.Player.Head})
      for (TMesh& Mesh : Part->Meshes) Mesh.Picture.reset();
    DeactivateContext();
    DestroyContext(RC);
    // The form is destroyed next and must not find the handle of a context that is already gone.
    Form1->RenderContext = nullptr;
  }
  Application.DestroyForms();
  Form1 = nullptr;
}

// Empty until InstallFreshStart records it; StartAfresh leaves the current folder alone until
// then.
std::filesystem::path StartFolder;
// Set by a failed fresh start and not cleared again, so one failure marks the whole run.
bool Failed = false;

// Around every test. Between tests there is no test to fail: a fresh start
// that fails is told on stderr and fails the whole run (FreshStartFailed).
class TFreshStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& Test) override { Run(Test, "before"); }
  void OnTestEnd(const ::testing::TestInfo& Test) override { Run(Test, "after"); }
  // Exceptions are caught here because no test body surrounds the listener's calls to report them.
  static void Run(const ::testing::TestInfo& Test, const char* When) {
    try {
      StartAfresh();
    } catch (const std::exception& E) {
      std::fprintf(stderr, "fresh start %s %s.%s failed: %s\n", When, Test.test_suite_name(), Test.name(), E.what());
      Failed = true;
    }
  }
};

}  // namespace

// Brings the process back to its state before any program was started. It can be repeated: with no
// form, no context and no events left, its steps find nothing to undo.
void StartAfresh() {
  // A test that stopped half-way may have left its context current.
  while (ContextIsCurrent()) DeactivateContext();
  // The forms go before the events: closing their windows posts some.
  ForgetProgram();
  Application.OnException = nullptr;
  Application.ExceptionsShown = 0;
  // The queue is emptied so that no event of one test reaches the next; this is skipped while
  // SDL's event part is not running.
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SetKeyStateSource(nullptr);
  // The start folder is restored even when a test removed the folder it
  // had moved to.
  std::error_code Error;
  // The overload with an error code is used, so a folder that cannot be entered does not throw.
  if (!StartFolder.empty()) std::filesystem::current_path(StartFolder, Error);
}

void InstallFreshStart() {
  // The folder current at this call is the one each test starts in, so the call belongs before
  // anything changes it.
  StartFolder = std::filesystem::current_path();
  // The listeners own what they are given.
  ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<TFreshStart>().release());
}

bool FreshStartFailed() { return Failed; }

// Lets a test compare an error's text in one expression. An Action that ends normally gives "(no
// error)", and an exception not derived from std::exception passes through.
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "(no error)";
}

// The handler for ELoadError stands first because the first match wins; behind the general one,
// its bare Reason would give way to what().
std::string ReasonOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ELoadError& E) {
    return E.Reason;
  } catch (const std::exception& E) {
    return E.what();
  }
  return "(no error)";
}

// A result that is not broken counts as "(no error)", whatever else it says.
std::string ReasonOf(const TReadResult& Result) { return Result.IsBroken() ? Result.Reason : "(no error)"; }

TTempDir::TTempDir() {
  // The serial number keeps the folders of one process apart; the random part does so for
  // processes running at the same time.
  static std::atomic<int> Serial{0};
  std::random_device Seed;
  Path_ = std::filesystem::temp_directory_path() /
          ("kelvarin-test-" + std::to_string(Seed()) + "-" + std::to_string(Serial++));
  std::filesystem::create_directories(Path_);
}

TTempDir::~TTempDir() {
  std::error_code Error;
  // A test may have taken rights away from the folder to provoke an error, and without them its
  // contents could not be removed. Both calls report through Error, so the destructor does not
  // throw.
  std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
  std::filesystem::remove_all(Path_, Error);
}

std::string TTempDir::Write(const std::string& Name, const TBytes& Bytes) const {
  const std::string Full = File(Name);
  sample::WriteFile(Full, Bytes);
  return Full;
}

std::string TTempDir::Write(const std::string& Name, const std::string& Text) const {
  return Write(Name, TBytes(Text.begin(), Text.end()));
}

std::ostream& operator<<(std::ostream& Out, const TRGBA& P) {
  // The channels are cast to int because a stream would print 8-bit values as characters.
  return Out << "(" << int(P.r) << "," << int(P.g) << "," << int(P.b) << "," << int(P.a) << ")";
}

// Needs a current context. OpenGL returns the bottom row first, and the pixels are written
// straight into the vector, which relies on TRGBA being four bytes in the order r, g, b, a.
std::vector<TRGBA> ReadFramebuffer(int Width, int Height) {
  std::vector<TRGBA> Pixels(static_cast<std::size_t>(Width) * Height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  return Pixels;
}

// ---------------------------------------------------------------- allocation watch

namespace {
// The number of live TAllocationWatch objects; sizes are recorded only while it is above zero.
std::atomic<int> Watching{0};
std::atomic<std::size_t> LargestAllocation{0};
// Adds up requested sizes and is not reduced by a delete, so it tells the turnover, not the memory
// in use.
std::atomic<std::size_t> TotalAllocation{0};
std::atomic<std::size_t> AllocationLimit{SIZE_MAX};  // every allocation above it fails
std::atomic<std::size_t> FailAbove{0};               // the next allocation above it fails; 0: off
std::atomic<bool> FailFired{false};

// The heart of the replaced operators. The standing limit is checked first, then the one-time
// failure, and only requests that pass both are recorded; a refused size therefore never shows up
// in Largest or Total.
void* Allocate(std::size_t Size) {
  if (Size > AllocationLimit.load(std::memory_order_relaxed)) throw std::bad_alloc();
  // The exchange sets FailAbove to 0 in the same step that claims the failure, so only one request
  // fails even with several threads. With 1000 set, a request for 1000 bytes passes, one for 1001
  // throws, and a later one for 5000 passes again.
  if (std::size_t Limit = FailAbove.load(std::memory_order_relaxed); Limit != 0 && Size > Limit &&
                                                                    FailAbove.compare_exchange_strong(Limit, 0)) {
    FailFired = true;
    throw std::bad_alloc();
  }
  if (Watching.load(std::memory_order_relaxed) > 0) {
    std::size_t Seen = LargestAllocation.load(std::memory_order_relaxed);
    // A failed exchange loads the current maximum into Seen, so the loop ends once this size is
    // stored or another thread has stored one at least as large.
    while (Size > Seen && !LargestAllocation.compare_exchange_weak(Seen, Size)) {
    }
    TotalAllocation.fetch_add(Size, std::memory_order_relaxed);
  }
  // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
  // requested.
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
}  // namespace

// Every form of the operators, so that all of them pair malloc with free.
void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
// Goes through Allocate as well, so a limit or a planned failure reaches callers of the nothrow
// form as a null pointer.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return operator new(Size, Tag); }
void* operator new(std::size_t Size, std::align_val_t Align) {
  std::size_t A = static_cast<std::size_t>(Align);
  // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20 bytes
  // at alignment 32 become (20 + 31) / 32 * 32 = 32. These requests do not pass through Allocate
  // and are neither recorded nor limited.
  if (void* P = std::aligned_alloc(A, (Size + A - 1) / A * A)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) { return operator new(Size, Align); }
void* operator new(std::size_t Size, std::align_val_t Align, const std::nothrow_t&) noexcept {
  try {
    return operator new(Size, Align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, std::align_val_t Align, const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Align, Tag);
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }
// Memory from aligned_alloc is also released with free, so the aligned forms need nothing special.
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t, const std::nothrow_t&) noexcept { std::free(P); }

// The figures are shared by all watches: starting a second one inside another resets what the
// outer one has seen.
TAllocationWatch::TAllocationWatch() {
  LargestAllocation = 0;
  TotalAllocation = 0;
  ++Watching;
}
TAllocationWatch::~TAllocationWatch() { --Watching; }
std::size_t TAllocationWatch::Largest() const { return LargestAllocation.load(); }
std::size_t TAllocationWatch::Total() const { return TotalAllocation.load(); }

// Remembers the limit it replaces, so nested limits work as long as they end in reverse order, as
// scopes do.
TAllocationLimit::TAllocationLimit(std::size_t Bytes) : Before_(AllocationLimit.exchange(Bytes)) {}
TAllocationLimit::~TAllocationLimit() { AllocationLimit = Before_; }

TFailAllocation::TFailAllocation(std::size_t Above) {
  // Cleared before the trap is armed; the other way round, a failure in between could be wiped
  // out.
  FailFired = false;
  FailAbove = Above;
}
// Disarms a failure that never fired, so that it cannot hit code after this scope.
TFailAllocation::~TFailAllocation() { FailAbove = 0; }
bool TFailAllocation::Fired() const { return FailFired.load(); }

// ---------------------------------------------------------------- the program

const TLoadContext& OnDisk() {
  static const TLoadContext Plain;
  return Plain;
}

std::unique_ptr<TLoadContext> NewContext(const std::filesystem::path& Folder) {
  return std::make_unique<TLoadContext>((Folder.empty() ? std::filesystem::current_path() : Folder).string());
}

void StartProgram(const std::filesystem::path& Folder, const TViewerOptions& Options,
                  std::unique_ptr<TLoadContext> Loading) {
  // The folder is changed first because NewContext, called without an argument, takes the current
  // one.
  if (!Folder.empty()) std::filesystem::current_path(Folder);
  if (!Loading) Loading = NewContext();
  // Reads the folder from Loading while it is still here; CreateForm below takes ownership of it.
  const TDataFolder DataFolder{Loading->Folder(), TDataFolder::TFrom::WorkingDirectory, {}};
  Application.Initialize();
  Application.OnException = nullptr;
  // A test may start the program more than once, so the forms of the previous start go first.
  Application.DestroyForms();
  Form1 = nullptr;
  Application.CreateForm(Form1, Options, std::move(Loading), DataFolder);
  Form1->FormResize(Form1);
}

// Valid only after StartProgram, and only until the forms are destroyed; a reference kept longer
// would dangle.
TScene& Scene() { return Form1->Scene; }

TLoadContext& Loading() { return *Form1->Loading; }

namespace {
// Left by the last DrawFrame, so that points can be projected later without a current context.
GLdouble LastModelview[16], LastProjection[16];
GLint LastViewport[4];
}  // namespace

TFrame DrawFrame() {
  TFrame F;
  F.Width = Form1->ClientWidth();
  F.Height = Form1->ClientHeight();
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  // The order matters: the look is prepared and the scene updated before it is drawn, and the
  // buffers are read before the context is let go.
  PrepareGameLook(Form1->Scene, *Form1->Loading, ShowLoadFailure);
  UpdateScene(Form1->Scene);
  RenderScene(Form1->Scene);
  F.Colour = ReadFramebuffer(F.Width, F.Height);
  F.Stencil.resize(std::size_t(F.Width) * F.Height);
  // One byte per pixel without padding between rows, which holds because ReadFramebuffer has just
  // set the pack alignment to 1. With the default of 4, a width of 5 would take 8 bytes per row
  // and overrun the vector.
  glReadPixels(0, 0, F.Width, F.Height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, F.Stencil.data());
  F.Depth.resize(F.Stencil.size());
  glReadPixels(0, 0, F.Width, F.Height, GL_DEPTH_COMPONENT, GL_FLOAT, F.Depth.data());
  glGetDoublev(GL_MODELVIEW_MATRIX, LastModelview);
  glGetDoublev(GL_PROJECTION_MATRIX, LastProjection);
  glGetIntegerv(GL_VIEWPORT, LastViewport);
  DeactivateContext();
  return F;
}

// Compares pixel by pixel up to the shorter frame and adds one if the sizes differ, so frames of
// unequal size never count as equal.
std::size_t Differing(const TFrame& A, const TFrame& B) {
  std::size_t N = 0;
  for (std::size_t I = 0; I < A.Colour.size() && I < B.Colour.size(); ++I) N += !(A.Colour[I] == B.Colour[I]);
  return N + (A.Colour.size() != B.Colour.size() ? 1 : 0);
}

TFrame LoopFrame() {
  TFrame F;
  F.Width = Form1->ClientWidth();
  F.Height = Form1->ClientHeight();
  // Reads the picture from within the program's own idle step. Only Colour is filled; Stencil and
  // Depth stay empty.
  Form1->AfterRenderScene = [&] { F.Colour = ReadFramebuffer(F.Width, F.Height); };
  bool Done = true;
  Form1->ApplicationEvents1Idle(Form1, Done);
  // The hook refers to the local F, so it must not outlive this call.
  Form1->AfterRenderScene = nullptr;
  return F;
}

void SavePicture(const std::string& Name, const TFrame& Frame) {
  // Written aside and renamed: test processes running side by side save
  // the same picture, and a reader never sees half of one.
  std::filesystem::create_directories(KELVARIN_SCREENSHOT_DIR);
  const std::string Final = std::string(KELVARIN_SCREENSHOT_DIR) + "/" + Name + ".png";
  // The process id keeps the unfinished files of parallel processes apart. The file lies in the
  // same folder as the final one, so the rename only changes the name.
  const std::string Aside = Final + "." + std::to_string(::getpid()) + ".part";
  WritePNG(Aside, Frame.Width, Frame.Height, FrameBytes(Frame));
  std::filesystem::rename(Aside, Final);
}

std::vector<std::uint8_t> FrameBytes(const TFrame& Frame) {
  std::vector<std::uint8_t> Bytes(Frame.Colour.size() * 4);
  std::memcpy(Bytes.data(), Frame.Colour.data(), Bytes.size());
  return Bytes;
}

// Angles are in degrees. The result rotates by Turn about y, then by Tilt about x, and last shifts
// by (0, -4, -Distance).
std::array<double, 16> CameraMatrix(double Turn, double Tilt, double Distance) {
  const double A = Tilt * M_PI / 180, B = Turn * M_PI / 180;
  const double SA = std::sin(A), CA = std::cos(A), SB = std::sin(B), CB = std::cos(B);
  // The rotation Rx(Tilt) Ry(Turn), row by row.
  const double R[3][3] = {{CB, 0, SB}, {SA * SB, CA, -SA * CB}, {-CA * SB, SA, CA * CB}};
  // OpenGL stores matrices column by column, so each group of four here is a column of R, and the
  // shift is in elements 12 to 14.
  return {R[0][0], R[1][0], R[2][0], 0, R[0][1], R[1][1], R[2][1], 0,
          R[0][2], R[1][2], R[2][2], 0, 0,       -4,      -Distance, 1};
}

std::vector<double> Camera() {
  std::vector<double> M(16);
  ActivateContext(Form1->WindowDC, Form1->RenderContext);
  glGetDoublev(GL_MODELVIEW_MATRIX, M.data());
  DeactivateContext();
  return M;
}

void WriteZip(const std::string& FileName, const TMembers& Members) {
  std::vector<sample::TZipEntry> Entries;
  for (const auto& [Name, Data] : Members) Entries.push_back({Name, Data});
  sample::WriteFile(FileName, sample::EncodeZip(Entries));
}

std::map<std::string, TBytes> SamplePlayerFiles() {
  TTempDir Dir;
  sample::WriteSamplePlayer(Dir.Path().string());
  std::map<std::string, TBytes> Files;
  // The files are read into memory here, since Dir deletes its folder when the function returns.
  for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path() / "md3"))
    Files[Entry.path().filename().string()] = sample::ReadFile(Entry.path().string());
  return Files;
}

std::array<double, 3> EyeOfMatrix(const double* M) {
  std::array<double, 3> Eye{};
  // Undoes a view matrix made of rotation and shift: the eye is the shift turned back and negated.
  // Without rotation, a shift of (0, -4, -10) gives the eye (0, 4, 10). A matrix with scaling
  // would give a wrong point.
  for (int R = 0; R < 3; ++R) Eye[R] = -(M[4 * R] * M[12] + M[4 * R + 1] * M[13] + M[4 * R + 2] * M[14]);
  return Eye;
}

TPNGRead ReadPNG(const std::string& FileName) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  TPNGRead Result;
  if (!png_image_begin_read_from_file(&Image, FileName.c_str())) {
    ADD_FAILURE() << FileName << " is not a PNG: " << Image.message;
    return Result;
  }
  Result.Width = static_cast<int>(Image.width);
  Result.Height = static_cast<int>(Image.height);
  // Must be read before the format is overwritten with RGBA below, or every file would seem to
  // have alpha.
  Result.HasAlpha = (Image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  Image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE counts by the format just set, four bytes per pixel, so it has to follow that
  // assignment.
  Result.RGBA.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Result.RGBA.data(), 0, nullptr))
    ADD_FAILURE() << FileName << " cannot be decoded: " << Image.message;
  return Result;
}

TScreenPoint Project(double X, double Y, double Z) {
  // Stays at (-1, -1) if the projection fails. Otherwise the result is in window coordinates,
  // counted from the bottom left corner.
  TScreenPoint P{-1, -1};
  GLdouble WZ;
  gluProject(X, Y, Z, LastModelview, LastProjection, LastViewport, &P.X, &P.Y, &WZ);
  return P;
}

double MirrorPlaneDepth(double WindowX, double WindowY) {
  double Near[3], Far[3];
  gluUnProject(WindowX, WindowY, 0, LastModelview, LastProjection, LastViewport, &Near[0], &Near[1], &Near[2]);
  gluUnProject(WindowX, WindowY, 1, LastModelview, LastProjection, LastViewport, &Far[0], &Far[1], &Far[2]);
  // Finds where the ray through the window point meets the plane z = 0. If it runs from z = 6 to z
  // = -14, T is 6 / 20 = 0.3 of the way. The ray must not be parallel to the plane.
  const double T = Near[2] / (Near[2] - Far[2]);
  double X, Y, Z;
  gluProject(Near[0] + (Far[0] - Near[0]) * T, Near[1] + (Far[1] - Near[1]) * T, 0.0, LastModelview, LastProjection,
             LastViewport, &X, &Y, &Z);
  // The depth of that meeting point, on the same scale as the values in TFrame::Depth.
  return Z;
}

TReportCapture::TReportCapture(TLoadContext& Loading)
    : Shared_(std::make_shared<std::vector<std::string>>()), Lines(*Shared_) {
  Loading.Report.Enabled = true;
  // The sink holds its own share of the lines, so Loading may go on reporting after this capture
  // is gone.
  Loading.Report.Sink = [Lines = Shared_](const std::string& Line) { Lines->push_back(Line); };
}

bool TReportCapture::Has(const std::string& Line) const {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

std::string TReportCapture::All() const {
  std::string Text;
  for (const std::string& L : Lines) Text += L + "\n";
  return Text;
}

namespace input {

// The event is queued and handled before the call returns, so a test can check its effect on the
// next line.
void Push(SDL_Event Event) {
  SDL_PushEvent(&Event);
  Application.ProcessMessages();
}

SDL_Event Button(Uint32 Type, Uint8 Which, int X, int Y, int Clicks) {
  SDL_Event E{};
  E.type = Type;
  // The form's window id marks the event as meant for that window; the other builders below set it
  // as well.
  E.button.windowID = Form1->WindowID();
  E.button.button = Which;
  E.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  E.button.clicks = static_cast<Uint8>(Clicks);
  E.button.x = X;
  E.button.y = Y;
  return E;
}

SDL_Event Motion(int X, int Y, Uint32 Buttons) {
  SDL_Event E{};
  E.type = SDL_MOUSEMOTION;
  E.motion.windowID = Form1->WindowID();
  E.motion.state = Buttons;
  E.motion.x = X;
  E.motion.y = Y;
  return E;
}

SDL_Event Wheel(int Notches) {
  SDL_Event E{};
  E.type = SDL_MOUSEWHEEL;
  E.wheel.windowID = Form1->WindowID();
  E.wheel.y = Notches;
  E.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return E;
}

SDL_Event Key(SDL_Keycode Code, bool Repeat) {
  SDL_Event E{};
  E.type = SDL_KEYDOWN;
  E.key.windowID = Form1->WindowID();
  E.key.keysym.sym = Code;
  E.key.repeat = Repeat ? 1 : 0;
  return E;
}

void Type(const std::string& Keys) {
  for (char C : Keys) {
    char Key = C;
    // Calls the form's handler directly, without going through the event queue as Push does.
    Form1->FormKeyPress(Form1, Key);
  }
}

void Drag(Uint8 Which, int X0, int Y0, int X1, int Y1) {
  // Motion events carry the held buttons as a bit mask, not a number: button 3 becomes 1 << 2 = 4.
  const Uint32 Mask = SDL_BUTTON(Which);
  Push(Button(SDL_MOUSEBUTTONDOWN, Which, X0, Y0));
  // The move is made in two steps by way of the middle, so the program sees more than one motion
  // while the button is down.
  Push(Motion((X0 + X1) / 2, (Y0 + Y1) / 2, Mask));
  Push(Motion(X1, Y1, Mask));
  Push(Button(SDL_MOUSEBUTTONUP, Which, X1, Y1));
}

}  // namespace input
