// A small form framework on SDL: the application object with its message
// loop and default exception handler, forms with caption, frame and client
// size and their events, a periodic timer and the application's idle event.
#pragma once

#include "RunTime.h"
#include "WinApi.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The window system could not make a form's window (for example no GL
// visual matches: a display without GLX).
class EWindowError : public EOSError {
public:
  using EOSError::EOSError;
};

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// A key that types no character (the function keys), by its virtual-key
// code.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, std::uint32_t Shift)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
// A file dropped on the window (from a file manager): its path, UTF-8.
using TDropFileEvent = std::function<void(TObject* Sender, const std::string& FileName)>;

// The mouse, in the framework's terms: the button of a press or release,
// and the modifier keys and buttons held (a set of flags), positions in
// client pixels from the top left, the wheel in steps of WheelDelta per
// notch (positive away from the user).
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = std::uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                             ssDouble = 64;
inline constexpr int WheelDelta = 120;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled)>;

// Where a form's window goes once the window system tells its frame
// extents: the client size and the client's top left on the screen.
struct TFramePlacement {
  int ClientWidth, ClientHeight, X, Y;
};
TFramePlacement PlaceInFrame(int Left, int Top, int Width, int Height, bool KeepClientSize, int BorderLeft,
                             int BorderTop, int BorderRight, int BorderBottom);

class TForm : public TObject {
public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Caption() const { return Caption_; }
  void SetCaption(const std::string& Caption);

  // Outer frame, in screen pixels; with KeepClientSize, Width and Height
  // are the client area's and the frame grows around it.
  int Left = 0, Top = 0, Width = 320, Height = 240;
  bool KeepClientSize = false;
  int ClientWidth() const;
  int ClientHeight() const;

  // Creates the window when first asked for.
  HWND Handle();
  bool HandleAllocated() const { return Window_ != nullptr; }
  void Show();

  TNotifyEvent OnCreate;
  TNotifyEvent OnResize;
  TKeyPressEvent OnKeyPress;
  // The function keys F1 to F12, once per press (a held key's repeats are
  // not passed on); Shift holds the modifier flags (ssShift, ssAlt, ssCtrl).
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  // A double click of the left button: after its OnMouseDown, whose Shift
  // then holds ssDouble.
  TNotifyEvent OnDblClick;
  // A file or folder dragged from a file manager and dropped on the window,
  // once for each when several are dropped at once.
  TDropFileEvent OnDropFile;

  // Asks the window to close, as the window manager's close button does:
  // the request arrives through the event queue.
  void Close();

  // Called by the application.
  void HandleEvent(const SDL_Event& Event);
  void DoCreate();
  void DoResize();
  std::uint32_t WindowID() const;

private:
  void FitFrame();
  std::string Caption_;
  SDL_Window* Window_ = nullptr;
  int BorderLeft_ = 0, BorderTop_ = 0, BorderRight_ = 0, BorderBottom_ = 0;
};

// A periodic timer whose event arrives through the event queue on the GUI
// thread, between other events, so it never interrupts a handler. Ticks do
// not pile up: at most one is pending at a time.
class TTimer : public TObject {
public:
  TTimer();
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void SetInterval(std::uint32_t Milliseconds);
  std::uint32_t Interval() const { return Interval_; }
  void SetEnabled(bool Enabled);
  bool Enabled() const { return Enabled_; }
  TNotifyEvent OnTimer;

  void Fire();  // called by the application for the timer's event

private:
  void Restart();
  std::uint32_t Interval_ = 1000;
  bool Enabled_ = true;
  int TimerID_ = 0;
  int Serial_;
};

// Relays the application's idle event.
class TApplicationEvents : public TObject {
public:
  TApplicationEvents();
  ~TApplicationEvents() override;
  TApplicationEvents(const TApplicationEvents&) = delete;
  TApplicationEvents& operator=(const TApplicationEvents&) = delete;
  TIdleEvent OnIdle;
};

class TApplication : public TObject {
public:
  // Starts the window system. Raises EOSError when there is no display,
  // unless AllowHeadless accepts SDL's offscreen driver in its place.
  void Initialize(bool AllowHeadless = false);
  bool Initialized() const { return Initialized_; }

  // Constructs the form (from Args), assigns it to the reference, and runs
  // its OnCreate; an exception out of OnCreate goes to the default handler.
  // The first form becomes the main form.
  template <class TF, class... TArgs>
  void CreateForm(TF*& Reference, TArgs&&... Args) {
    auto Form = std::make_unique<TF>(std::forward<TArgs>(Args)...);
    Reference = Form.get();
    TForm* Created = Form.get();
    Forms_.push_back(std::move(Form));
    if (!MainForm_) MainForm_ = Created;
    Created->DoCreate();
  }
  TForm* MainForm() const { return MainForm_; }

  // Shows the main form and runs the message loop until it is closed. When
  // the main form's window cannot be made there is nothing to run: the
  // failure is shown once (not again if its creation showed it already),
  // MainFormFailed becomes true and Run returns.
  void Run();
  bool MainFormFailed() const;
  // One pass of the loop: dispatch one pending event, or, with the queue
  // empty, raise the idle event and wait for the next event unless a
  // handler set Done to false.
  void HandleMessage();
  // Dispatches every pending event without idling.
  void ProcessMessages();
  void Terminate() { Terminated_ = true; }
  bool Terminated() const { return Terminated_; }

  // When the display goes away (on X: its server ended, as at logout) the
  // program ends at once, touching the display no more and running no
  // static destructors: with status 1 while it had work to do, or with
  // QuitStatus once it had been asked to quit and was only tearing down.
  // The program keeps QuitStatus at the status it would end with then.
  std::atomic<int> QuitStatus{0};
  // Asked to quit: Terminated, or SIGINT or SIGTERM received, which the
  // event loop may not have seen yet.
  bool QuitAsked() const;

  // The default exception handler: the message on stderr and, where the
  // window system can show one and MessageBoxes allows it, in a message
  // box. OnException replaces it.
  void HandleException(const std::exception& E);
  void ShowException(const std::exception& E);
  TExceptionEvent OnException;
  // False in a batch run, where no one is there to close a box: messages
  // then go to stderr only.
  bool MessageBoxes = true;
  // The exceptions handed to HandleException so far.
  int ExceptionsShown = 0;
  std::string Title = "kelvarin";

  // Frees the forms and forgets how the last run ended (terminated, a
  // window that failed), so that the program can be started again in the
  // same process (tests; the program leaves this to the process end).
  void DestroyForms();

  // Internal registrations.
  void AddIdleHandler(TApplicationEvents* Events);
  void RemoveIdleHandler(TApplicationEvents* Events);
  std::uint32_t TimerEventType();
  void Dispatch(const SDL_Event& Event);

private:
  bool Idle();
  bool Initialized_ = false;
  bool Terminated_ = false;
  bool WindowFailureShown_ = false;
  bool MainFormFailed_ = false;
  TForm* MainForm_ = nullptr;
  // Declared before the forms so that it outlives them: their components
  // unregister from it when the forms are destroyed.
  std::vector<TApplicationEvents*> IdleHandlers_;
  std::vector<std::unique_ptr<TForm>> Forms_;
};

extern TApplication Application;

// True when the window system can show windows to a person (not the
// offscreen or dummy driver).
bool DisplayIsVisible();
