#include "Turntable.h"

#include "Viewer.h"

TTurntablePlan PlanTurntable(const TScene& Scene, int Frames) {
  TTurntablePlan Plan;
  Plan.Frames = Frames > 0 ? Frames : 1;
  Plan.StartTime = Scene.ViewerOptions.TimeHeld ? Scene.ViewerOptions.Time : 0;
  Plan.StartYaw = Scene.ModelYaw;
  return Plan;
}

// Both from whole numbers, divided once: frame K's value does not depend
// on the frames before it.
float TurntableYaw(const TTurntablePlan& Plan, int K) {
  return static_cast<float>(double{Plan.StartYaw} + double(K) * 360.0 / double(Plan.Frames));
}

double TurntableTime(const TTurntablePlan& Plan, int K) {
  return Plan.StartTime + double(K) * TurntableFrameMilliseconds / 1000.0;
}

void PoseTurntableFrame(TScene& Scene, const TTurntablePlan& Plan, int K) {
  const double Time = TurntableTime(Plan, K);
  Scene.ModelYaw = TurntableYaw(Plan, K);
  // As --time holds a pose: the parts at the time's pose, the clock (and
  // with it the shaders) standing there.
  PosePlayerAt(Scene.Player, Time);
  Scene.Viewer.PoseHeld = true;
  Scene.Viewer.Paused = true;
  Scene.Viewer.PausedAt = static_cast<float>(Time);
}

TTurntable::TTurntable(const TScene& Scene, int Frames, std::optional<int> Quality)
    : Plan_(PlanTurntable(Scene, Frames)), Quality_(Quality) {}

void TTurntable::Begin(TScene& Scene) const { PoseTurntableFrame(Scene, Plan_, 0); }

void TTurntable::TakeFrame(TScene& Scene, int Width, int Height, const std::vector<std::uint8_t>& RGBA) {
  // The first frame drawn stands at frame 0 and is not kept.
  if (Drawn_++ == 0) return;
  const int K = Drawn_ - 2;
  if (K + 1 < Plan_.Frames) PoseTurntableFrame(Scene, Plan_, K + 1);
  if (!Failure_.empty()) return;
  try {
    if (!Animation_) {
      Width_ = Width, Height_ = Height;
      Animation_ = std::make_unique<TWebPAnimation>(Width, Height, TurntableFrameMilliseconds, Quality_);
    } else if (Width != Width_ || Height != Height_) {
      // Every frame of an animation has the canvas's size.
      Failure_ = "the window changed its size from " + std::to_string(Width_) + " x " + std::to_string(Height_) +
                 " to " + std::to_string(Width) + " x " + std::to_string(Height) + " at frame " +
                 std::to_string(K + 1);
      return;
    }
    Animation_->AddFrame(RGBA);
  } catch (const std::exception& E) {
    Failure_ = E.what();
  }
}

void TTurntable::Write(const std::string& FileName) {
  if (!Failure_.empty()) throw Exception(Failure_);
  if (!Animation_) throw Exception("no frame was drawn");
  Animation_->Write(FileName);
}
