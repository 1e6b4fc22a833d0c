// The turntable: the player turned once around over a number of frames
// while its animations play at their own speed, written as an animated
// WebP. Each frame is posed from its number alone, so the same options
// give the same file every run:
//  - frame K turns the player (its yaw, as Home and End turn it; the
//    mirror shows the turn too) by K x 360 / Frames degrees from where the
//    options left it;
//  - its legs and torso stand at the pose their rows reach at the time
//    StartTime + K x the frame's time, as --time computes it
//    (PosePlayerAt), and the shaders' clock stands there too.
#pragma once

#include "Scene.h"
#include "WebPAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Each frame is shown for 50 ms (20 frames a second) and is 1/20 s of
// animation later than the one before it.
inline constexpr int TurntableFrameMilliseconds = 50;

struct TTurntablePlan {
  int Frames = 1;
  double StartTime = 0;  // --time
  float StartYaw = 0;    // the player's turn at the first frame
};

// The plan for a scene as start-up left it: its turn, and the time its
// options hold the pose at.
TTurntablePlan PlanTurntable(const TScene& Scene, int Frames);
// Frame K's turn of the player in degrees, and its time in seconds.
float TurntableYaw(const TTurntablePlan& Plan, int K);
double TurntableTime(const TTurntablePlan& Plan, int K);
// Puts the scene at frame K: the player's turn, the legs' and the torso's
// pose and the clock held at the frame's time.
void PoseTurntableFrame(TScene& Scene, const TTurntablePlan& Plan, int K);

// The run: every frame drawn goes into the animation, and the scene is
// posed for the next; after the last one the file is written.
class TTurntable {
public:
  // Quality none: lossless, else lossy at that quality (0 to 100).
  TTurntable(const TScene& Scene, int Frames, std::optional<int> Quality);

  // Start-up, before the first frame is drawn: the scene at frame 0.
  void Begin(TScene& Scene) const;
  // The frames the run draws: one more than it keeps. A run's first frame
  // is drawn in GL's start colour, each later one in the colour that the
  // mirror's surface left, as a screenshot after the first frame is; the
  // turntable keeps the frames from the second on, all drawn alike.
  int FramesToDraw() const { return Plan_.Frames + 1; }
  // After a frame is drawn (the context current), with its picture of
  // Width x Height (RGBA, bottom row first): from the second on, the frame
  // into the animation and the scene posed for the next. A failure is kept
  // for Write to raise; the frames after it are not encoded.
  void TakeFrame(TScene& Scene, int Width, int Height, const std::vector<std::uint8_t>& RGBA);
  // The animation of the frames taken, written to FileName. Raises what
  // TakeFrame kept, or EInOutError when the file cannot be written.
  void Write(const std::string& FileName);

private:
  TTurntablePlan Plan_;
  std::optional<int> Quality_;
  int Drawn_ = 0;
  int Width_ = 0, Height_ = 0;
  std::unique_ptr<TWebPAnimation> Animation_;
  std::string Failure_;
};
