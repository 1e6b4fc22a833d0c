#include "Forms.h"

#include "OpenGL12.h"
#include "RunTime.h"
#include "X11Display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#ifdef __linux__
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Timers by serial number. The SDL timer thread only looks them up and
// posts an event; the timer itself is touched on the GUI thread alone.
std::mutex TimerLock;
std::map<int, TTimer*> Timers;
// A serial stays in this set from the posting of its tick until Dispatch removes it.
std::set<int> PendingTicks;
// Serials count upwards and are not handed out again, so a late event cannot reach a newer timer
// by mistake.
int NextTimerSerial = 1;

// Param carries the serial instead of a pointer, so a timer destroyed in the meantime is simply
// not found. When the previous tick still waits in the queue, insert reports false and this one is
// dropped. Returning Interval keeps the SDL timer going; 0 would cancel it.
Uint32 TimerCallback(Uint32 Interval, void* Param) {
  int Serial = static_cast<int>(reinterpret_cast<std::intptr_t>(Param));
  std::lock_guard<std::mutex> Guard(TimerLock);
  if (Timers.count(Serial) && PendingTicks.insert(Serial).second) {
    SDL_Event Event{};
    Event.type = Application.TimerEventType();
    Event.user.code = Serial;
    SDL_PushEvent(&Event);
  }
  return Interval;
}

// Calls Handler for each character of UTF-8 text that fits in 8 bits.
template <class F>
void ForEachLatin1(const char* Text, F Handler) {
  // The lead byte tells how many continuation bytes follow, and each adds six bits. The bytes C3
  // A9 give 3, then (3 << 6) | 0x29 = 0xE9, which is passed on as one character; E2 82 AC give
  // 0x20AC, which is above 255 and skipped.
  const auto* P = reinterpret_cast<const unsigned char*>(Text);
  while (*P) {
    unsigned CodePoint;
    int Extra;
    if (*P < 0x80) {
      CodePoint = *P;
      Extra = 0;
    } else if ((*P & 0xE0) == 0xC0) {
      CodePoint = *P & 0x1F;
      Extra = 1;
    } else if ((*P & 0xF0) == 0xE0) {
      CodePoint = *P & 0x0F;
      Extra = 2;
    } else {
      CodePoint = *P & 0x07;
      Extra = 3;
    }
    ++P;
    // A byte that is no continuation stops the loop, and so does the final zero, so a cut-off
    // sequence does not read past the end. Extra then stays above 0 and the character is dropped.
    for (; Extra > 0 && (*P & 0xC0) == 0x80; --Extra, ++P) CodePoint = (CodePoint << 6) | (*P & 0x3F);
    if (Extra == 0 && CodePoint < 256) Handler(static_cast<char>(static_cast<unsigned char>(CodePoint)));
  }
}

// Modifier keys come from SDL's current state, the buttons from the caller, because a press or
// release must correct the button mask first.
TShiftState ShiftOf(std::uint32_t Buttons) {
  const SDL_Keymod Keys = SDL_GetModState();
  TShiftState Shift = 0;
  if (Keys & KMOD_SHIFT) Shift |= ssShift;
  if (Keys & KMOD_ALT) Shift |= ssAlt;
  if (Keys & KMOD_CTRL) Shift |= ssCtrl;
  if (Buttons & SDL_BUTTON_LMASK) Shift |= ssLeft;
  if (Buttons & SDL_BUTTON_RMASK) Shift |= ssRight;
  if (Buttons & SDL_BUTTON_MMASK) Shift |= ssMiddle;
  return Shift;
}

bool ButtonOf(std::uint8_t SDLButton, TMouseButton& Button) {
  switch (SDLButton) {
    case SDL_BUTTON_LEFT: Button = TMouseButton::mbLeft; return true;
    case SDL_BUTTON_RIGHT: Button = TMouseButton::mbRight; return true;
    case SDL_BUTTON_MIDDLE: Button = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

#ifdef __linux__
// SIGINT and SIGTERM, noted before the handler that was there (SDL's, which
// turns them into its quit event) takes them.
volatile std::sig_atomic_t QuitSignalled = 0;
struct sigaction QuitBefore[2];
struct sigaction NoteQuit;

void NoteQuitSignal(int Signal, siginfo_t* Info, void* Context) {
  const int Errno = errno;
  QuitSignalled = 1;
  const struct sigaction& Before = QuitBefore[Signal == SIGINT ? 0 : 1];
  if (Before.sa_flags & SA_SIGINFO)
    Before.sa_sigaction(Signal, Info, Context);
  else
    Before.sa_handler(Signal);
  // A handler that puts itself back (SDL's does) has put this one away.
  sigaction(Signal, &NoteQuit, nullptr);
  errno = Errno;
}

void NoteQuitSignals() {
  static bool Noted = false;
  if (Noted) return;
  Noted = true;
  NoteQuit.sa_sigaction = NoteQuitSignal;
  sigemptyset(&NoteQuit.sa_mask);
  NoteQuit.sa_flags = SA_SIGINFO | SA_RESTART;
  const int Signals[2] = {SIGINT, SIGTERM};
  for (int I = 0; I < 2; ++I) {
    sigaction(Signals[I], nullptr, &QuitBefore[I]);
    // Ignored, it asks for nothing; by default it ends the process at once.
    const bool Function = (QuitBefore[I].sa_flags & SA_SIGINFO) ||
                          (QuitBefore[I].sa_handler != SIG_IGN && QuitBefore[I].sa_handler != SIG_DFL);
    if (Function) sigaction(Signals[I], &NoteQuit, nullptr);
  }
}

// A write to the server's closed socket then fails as a read does, and
// Xlib tells of the loss, instead of SIGPIPE ending the process unsaid.
void IgnoreBrokenPipes() {
  struct sigaction Pipe;
  sigaction(SIGPIPE, nullptr, &Pipe);
  if (!(Pipe.sa_flags & SA_SIGINFO) && Pipe.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
}

void Write(const char* Text) {
  for (std::size_t Left = std::strlen(Text); Left > 0;) {
    const ssize_t Done = write(STDERR_FILENO, Text, Left);
    if (Done <= 0) return;
    Text += Done;
    Left -= static_cast<std::size_t>(Done);
  }
}

// The process that watches its display; SDL shows a message box in a
// child of its own.
pid_t Watcher = 0;

// The display went away: the end, at once.
void EndWithDisplay(const char* DisplayName) {
  // The child's copy of the streams holds what the program has yet to
  // write: the program writes it, and says what happened.
  if (getpid() != Watcher) _exit(1);
  const int Status = Application.QuitAsked() ? Application.QuitStatus.load() : 1;
  // What the program said is written, unless another thread is inside a
  // stream now (it would be waited for, perhaps for ever).
  for (std::FILE* Stream : {stdout, stderr}) {
    if (ftrylockfile(Stream) != 0) continue;
    std::fflush(Stream);
    funlockfile(Stream);
  }
  if (Status != 0) {
    // Plain writes: no stream to lock, nothing to allocate.
    Write(Application.Title.c_str());
    Write(": the display \"");
    Write(DisplayName);
    Write("\" was lost\n");
  }
  _exit(Status);
}
#endif

}  // namespace

TApplication Application;

bool DisplayIsVisible() {
  const char* Driver = SDL_GetCurrentVideoDriver();
  // Before SDL's video start there is no driver name, and the answer is false.
  return Driver && std::strcmp(Driver, "offscreen") != 0 && std::strcmp(Driver, "dummy") != 0;
}

// ---------------------------------------------------------------- TForm

TForm::TForm() = default;

TForm::~TForm() {
  if (Window_) SDL_DestroyWindow(Window_);
}

void TForm::SetCaption(const std::string& Caption) {
  Caption_ = Caption;
  if (Window_) SDL_SetWindowTitle(Window_, Caption_.c_str());
}

int TForm::ClientWidth() const {
  // Without a window the size is worked out from the requested one; the borders are 0 until
  // FitFrame has learnt them. With a window, SDL's drawable size counts, which follows the user's
  // resizing while Width does not.
  if (!Window_) return KeepClientSize ? Width : Width - BorderLeft_ - BorderRight_;
  int W = 0, H = 0;
  SDL_GL_GetDrawableSize(Window_, &W, &H);
  return W;
}

int TForm::ClientHeight() const {
  if (!Window_) return KeepClientSize ? Height : Height - BorderTop_ - BorderBottom_;
  int W = 0, H = 0;
  SDL_GL_GetDrawableSize(Window_, &W, &H);
  return H;
}

HWND TForm::Handle() {
  if (!Window_) {
    // SDL reads the GL attributes when it creates the window, so they have to be set first. The
    // window starts hidden, and Show fits it to its frame later.
    ApplyPixelFormatAttributes(WindowPixelFormat());
    Window_ = SDL_CreateWindow(Caption_.c_str(), Left, Top, Width, Height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!Window_)
      throw EWindowError(std::string("Systemfehler: Das Fenster kann nicht erzeugt werden: ") + SDL_GetError());
  }
  return Window_;
}

std::uint32_t TForm::WindowID() const { return Window_ ? SDL_GetWindowID(Window_) : 0; }

void TForm::Show() {
  SDL_ShowWindow(Handle());
  // Comes after showing because the frame extents may be unknown while the window is hidden.
  FitFrame();
}

// With Left 100, Top 50, size 640 x 480 and borders of 4 left, 24 top, 4 right and 4 bottom, the
// client area is 632 x 452 at (104, 74). With KeepClientSize it stays 640 x 480 at the same place.
// The lower limit of 1 keeps the size valid when the borders exceed the frame.
TFramePlacement PlaceInFrame(int Left, int Top, int Width, int Height, bool KeepClientSize, int BorderLeft,
                             int BorderTop, int BorderRight, int BorderBottom) {
  if (KeepClientSize) return {Width, Height, Left + BorderLeft, Top + BorderTop};
  return {std::max(1, Width - BorderLeft - BorderRight), std::max(1, Height - BorderTop - BorderBottom),
          Left + BorderLeft, Top + BorderTop};
}

// Left, Top, Width and Height are the outer frame (unless KeepClientSize).
// Where the window system tells the frame extents, the client area is the
// frame less them; where it tells none (no window manager) the client area
// is the whole size.
void TForm::FitFrame() {
  int T = 0, L = 0, B = 0, R = 0;
  if (SDL_GetWindowBordersSize(Window_, &T, &L, &B, &R) != 0) return;
  // Unchanged extents end the work here, so showing the form again does not undo a size or
  // position the user chose.
  if (T == BorderTop_ && L == BorderLeft_ && B == BorderBottom_ && R == BorderRight_) return;
  BorderTop_ = T;
  BorderLeft_ = L;
  BorderBottom_ = B;
  BorderRight_ = R;
  const TFramePlacement P = PlaceInFrame(Left, Top, Width, Height, KeepClientSize, L, T, R, B);
  SDL_SetWindowSize(Window_, P.ClientWidth, P.ClientHeight);
  SDL_SetWindowPosition(Window_, P.X, P.Y);
}

void TForm::DoCreate() {
  try {
    // The exception is caught here so that CreateForm returns normally, with the form registered
    // and its reference set even after a failed OnCreate.
    if (OnCreate) OnCreate(this);
  } catch (const std::exception& E) {
    Application.HandleException(E);
  }
}

// Catches nothing itself: Dispatch and Run, from which it is reached, handle what the handler
// throws.
void TForm::DoResize() {
  if (OnResize) OnResize(this);
}

void TForm::Close() {
  if (!Window_) return;
  SDL_Event Event{};
  Event.type = SDL_WINDOWEVENT;
  Event.window.event = SDL_WINDOWEVENT_CLOSE;
  Event.window.windowID = WindowID();
  SDL_PushEvent(&Event);
}

void TForm::HandleEvent(const SDL_Event& Event) {
  TMouseButton Button;
  switch (Event.type) {
    case SDL_WINDOWEVENT:
      if (Event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) DoResize();
      if (Event.window.event == SDL_WINDOWEVENT_CLOSE && Application.MainForm() == this) Application.Terminate();
      break;
    case SDL_TEXTINPUT:
      ForEachLatin1(Event.text.text, [this](char C) {
        char Key = C;
        if (OnKeyPress) OnKeyPress(this, Key);
      });
      break;
    case SDL_KEYDOWN:
      // Escape types no text, but is a character to the form, as on the
      // original platform.
      if (Event.key.keysym.sym == SDLK_ESCAPE && OnKeyPress) {
        char Key = '\x1b';
        OnKeyPress(this, Key);
      }
      if (const SDL_Keycode Code = Event.key.keysym.sym;
          Code >= SDLK_F1 && Code <= SDLK_F12 && !Event.key.repeat && OnKeyDown) {
        std::uint16_t Key = static_cast<std::uint16_t>(VK_F1 + (Code - SDLK_F1));
        OnKeyDown(this, Key, ShiftOf(0));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (Event.button.which == SDL_TOUCH_MOUSEID || !ButtonOf(Event.button.button, Button)) break;
      {
        const bool Double = Button == TMouseButton::mbLeft && Event.button.clicks >= 2;
        // The button's own flag is set: SDL's state may not have it yet.
        TShiftState Shift = ShiftOf(SDL_GetMouseState(nullptr, nullptr) | SDL_BUTTON(Event.button.button));
        if (Double) Shift |= ssDouble;
        if (OnMouseDown) OnMouseDown(this, Button, Shift, Event.button.x, Event.button.y);
        if (Double && OnDblClick) OnDblClick(this);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (Event.button.which == SDL_TOUCH_MOUSEID || !ButtonOf(Event.button.button, Button)) break;
      if (OnMouseUp)
        OnMouseUp(this, Button, ShiftOf(SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(Event.button.button)),
                  Event.button.x, Event.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (Event.motion.which == SDL_TOUCH_MOUSEID) break;
      if (OnMouseMove) OnMouseMove(this, ShiftOf(Event.motion.state), Event.motion.x, Event.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      if (Event.wheel.which == SDL_TOUCH_MOUSEID || Event.wheel.y == 0) break;
      if (OnMouseWheel) {
        const int Notches = Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -Event.wheel.y : Event.wheel.y;
        int X = 0, Y = 0;
        const std::uint32_t Buttons = SDL_GetMouseState(&X, &Y);
        bool Handled = false;
        OnMouseWheel(this, ShiftOf(Buttons), Notches * WheelDelta, X, Y, Handled);
      }
      break;
    case SDL_DROPFILE:
      if (Event.drop.file && OnDropFile) OnDropFile(this, Event.drop.file);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer() {
  {
    // The timer is entered in the table before Restart, since the callback ignores unknown
    // serials. The lock ends with the inner block. With the default members a new timer starts at
    // once, at 1000 ms.
    std::lock_guard<std::mutex> Guard(TimerLock);
    Serial_ = NextTimerSerial++;
    Timers[Serial_] = this;
  }
  Restart();
}

TTimer::~TTimer() {
  // A tick already queued is not withdrawn; Dispatch finds no timer under its serial and drops it.
  if (TimerID_) SDL_RemoveTimer(TimerID_);
  std::lock_guard<std::mutex> Guard(TimerLock);
  Timers.erase(Serial_);
  PendingTicks.erase(Serial_);
}

void TTimer::SetInterval(std::uint32_t Milliseconds) {
  Interval_ = Milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool Enabled) {
  Enabled_ = Enabled;
  Restart();
}

// Each call begins a full new interval, even when the setting did not change. An interval of 0
// leaves the timer stopped although Enabled_ stays true.
void TTimer::Restart() {
  if (TimerID_) SDL_RemoveTimer(TimerID_);
  TimerID_ = 0;
  if (Enabled_ && Interval_ > 0)
    TimerID_ = SDL_AddTimer(Interval_, TimerCallback, reinterpret_cast<void*>(static_cast<std::intptr_t>(Serial_)));
}

void TTimer::Fire() {
  // Enabled_ is tested again because a tick queued before SetEnabled(false) can still arrive
  // afterwards.
  if (Enabled_ && OnTimer) OnTimer(this);
}

// ---------------------------------------------------------------- TApplicationEvents

TApplicationEvents::TApplicationEvents() { Application.AddIdleHandler(this); }
// The application holds plain pointers, so the object must leave the list before it is gone.
TApplicationEvents::~TApplicationEvents() { Application.RemoveIdleHandler(this); }

// ---------------------------------------------------------------- TApplication

void TApplication::Initialize(bool AllowHeadless) {
  if (Initialized_) return;
#ifdef __linux__
  // Probing Wayland without a compositor only makes libwayland complain.
  if (!SDL_getenv("WAYLAND_DISPLAY") && !SDL_GetHint(SDL_HINT_VIDEODRIVER))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM,offscreen,dummy");
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
    throw EOSError(std::string("no display available (") + SDL_GetError() + ")");
  // Without a display SDL falls back to its invisible drivers by itself;
  // they are taken only when asked for (SDL_VIDEODRIVER, or headless use).
  const char* Asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!AllowHeadless && !DisplayIsVisible() && !(Asked && *Asked)) {
    SDL_Quit();
    throw EOSError("no display available: set DISPLAY to a running X server, or run under xvfb-run");
  }
#ifdef __linux__
  if (const char* Driver = SDL_GetCurrentVideoDriver(); Driver && std::strcmp(Driver, "x11") == 0) {
    Watcher = getpid();
    OnDisplayLost(EndWithDisplay);
    NoteQuitSignals();
    IgnoreBrokenPipes();
  }
#endif
  SDL_StartTextInput();
  // Files dropped from a file manager arrive as events (SDL's default, made sure of).
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  Initialized_ = true;
}

bool TApplication::QuitAsked() const {
#ifdef __linux__
  if (QuitSignalled) return true;
#endif
  return Terminated_;
}

std::uint32_t TApplication::TimerEventType() {
  // The static registers one event type on the first call, and its initialization is thread-safe,
  // which matters because TimerCallback asks for it too.
  static const std::uint32_t Type = SDL_RegisterEvents(1);
  return Type;
}

void TApplication::AddIdleHandler(TApplicationEvents* Events) { IdleHandlers_.push_back(Events); }

void TApplication::RemoveIdleHandler(TApplicationEvents* Events) {
  IdleHandlers_.erase(std::remove(IdleHandlers_.begin(), IdleHandlers_.end(), Events), IdleHandlers_.end());
}

void TApplication::Dispatch(const SDL_Event& Event) {
  // A drop's name is the receiver's to free, whoever handles it.
  struct TDropName {
    char* File;
    ~TDropName() { SDL_free(File); }
  } const Dropped{Event.type == SDL_DROPFILE || Event.type == SDL_DROPTEXT ? Event.drop.file : nullptr};
  try {
    if (Event.type == TimerEventType()) {
      TTimer* Timer = nullptr;
      {
        std::lock_guard<std::mutex> Guard(TimerLock);
        PendingTicks.erase(Event.user.code);
        auto It = Timers.find(Event.user.code);
        if (It != Timers.end()) Timer = It->second;
      }
      if (Timer) Timer->Fire();
      return;
    }
    if (Event.type == SDL_QUIT) {
      Terminate();
      return;
    }
    std::uint32_t Window = 0;
    if (Event.type == SDL_WINDOWEVENT) Window = Event.window.windowID;
    else if (Event.type == SDL_TEXTINPUT) Window = Event.text.windowID;
    else if (Event.type == SDL_KEYDOWN) Window = Event.key.windowID;
    else if (Event.type == SDL_MOUSEBUTTONDOWN || Event.type == SDL_MOUSEBUTTONUP) Window = Event.button.windowID;
    else if (Event.type == SDL_MOUSEMOTION) Window = Event.motion.windowID;
    else if (Event.type == SDL_MOUSEWHEEL) Window = Event.wheel.windowID;
    else if (Event.type == SDL_DROPFILE) Window = Event.drop.windowID;
    else return;
    // A drop that names no window goes to the main one.
    if (Event.type == SDL_DROPFILE && Window == 0 && MainForm_) Window = MainForm_->WindowID();
    for (auto& Form : Forms_)
      if (Form->HandleAllocated() && Form->WindowID() == Window) Form->HandleEvent(Event);
  } catch (const std::exception& E) {
    HandleException(E);
  }
}

bool TApplication::Idle() {
  // All handlers share this flag, and the last one to write it decides. After an exception the
  // remaining handlers are skipped and the value reached so far is returned.
  bool Done = true;
  try {
    // By index: a handler may add or remove handlers, and the idle pass
    // allocates nothing.
    for (std::size_t I = 0; I < IdleHandlers_.size(); ++I)
      if (TApplicationEvents* Events = IdleHandlers_[I]; Events->OnIdle) Events->OnIdle(Events, Done);
  } catch (const std::exception& E) {
    HandleException(E);
  }
  return Done;
}

void TApplication::HandleMessage() {
  SDL_Event Event;
  if (SDL_PollEvent(&Event)) {
    Dispatch(Event);
    return;
  }
  // Terminated_ is tested after Idle because an idle handler may have ended the program; waiting
  // then could block with no event to come.
  if (Idle() && !Terminated_ && SDL_WaitEvent(&Event)) Dispatch(Event);
}

void TApplication::ProcessMessages() {
  // Not SDL_PollEvent: it stops at the end-of-cycle mark that an earlier
  // poll left in the queue, before the events queued behind it.
  SDL_PumpEvents();
  SDL_Event Event;
  while (SDL_PeepEvents(&Event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Dispatch(Event);
}

void TApplication::Run() {
  if (!MainForm_) return;
  // OnCreate may have made the window already by asking for Handle.
  if (!MainForm_->HandleAllocated()) {
    // When the form's creation failed to make it, that failure was shown
    // already; the second try only confirms it.
    try {
      (void)MainForm_->Handle();
    } catch (const EWindowError& E) {
      if (!WindowFailureShown_) HandleException(E);
    }
    if (!MainForm_->HandleAllocated()) {
      MainFormFailed_ = true;
      Terminated_ = true;
      return;
    }
  }
  // A failure while showing or in the first resize is reported, and the loop still starts.
  try {
    MainForm_->Show();
    // A shown window gets no size event of its own: give the form its first.
    MainForm_->DoResize();
  } catch (const std::exception& E) {
    HandleException(E);
  }
  while (!Terminated_) HandleMessage();
}

bool TApplication::MainFormFailed() const {
  // The second part gives the answer before Run too, once a window failure has been shown and the
  // main form still has no window.
  return MainFormFailed_ || (MainForm_ && !MainForm_->HandleAllocated() && WindowFailureShown_);
}

void TApplication::HandleException(const std::exception& E) {
  ++ExceptionsShown;
  // Noted before the handler is chosen, so Run knows of the failure even when OnException replaces
  // the default.
  if (dynamic_cast<const EWindowError*>(&E)) WindowFailureShown_ = true;
  if (OnException)
    OnException(this, E);
  else
    ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  // Written first because the message box blocks until it is closed.
  std::fprintf(stderr, "%s: %s\n", Title.c_str(), E.what());
  std::fflush(stderr);
  if (MessageBoxes && Initialized_ && DisplayIsVisible()) {
    // Handle is called only for an existing window; otherwise it would try to create one and could
    // throw from inside the error display.
    SDL_Window* Parent = MainForm_ && MainForm_->HandleAllocated() ? MainForm_->Handle() : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), E.what(), Parent);
  }
}

void TApplication::DestroyForms() {
  // The plain pointer is cleared before the forms it points into are destroyed. Initialized_ stays
  // set, so SDL keeps running for the next start.
  MainForm_ = nullptr;
  Forms_.clear();
  Terminated_ = false;
  WindowFailureShown_ = false;
  MainFormFailed_ = false;
}
