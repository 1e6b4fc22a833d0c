#include "Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

void SetAnimation(Q3Player& Player, std::uint32_t Row) {
  if (Row >= AnimationNames.size()) return;
  const TAnimation& A = Player.Animations[Row];
  // Added unsigned because a signed overflow would be undefined; large values from the file wrap
  // instead.
  const std::int32_t End = static_cast<std::int32_t>(static_cast<std::uint32_t>(A.FirstFrame) +
                                                     static_cast<std::uint32_t>(A.NumFrames));
  auto Select = [&](TAnimState& S, bool SetNext) {
    S.FPS = A.FPS;
    // CurrentFrame stays, so the drawing blends from the old pose into the row's first frame. For
    // a BOTH_ row the frame already queued is still played.
    if (SetNext) S.NextFrame = A.FirstFrame;
    S.StartFrame = A.FirstFrame;
    S.EndFrame = End;
  };
  switch (PartOfRow(static_cast<std::int32_t>(Row))) {
    case TAnimationPart::Both:
      Select(Player.Lower.Anim, false);
      Select(Player.Upper.Anim, false);
      Player.LegsAnimation = Player.TorsoAnimation = static_cast<std::int32_t>(Row);
      break;
    case TAnimationPart::Torso:
      Select(Player.Upper.Anim, true);
      Player.TorsoAnimation = static_cast<std::int32_t>(Row);
      break;
    case TAnimationPart::Legs:
      Select(Player.Lower.Anim, true);
      Player.LegsAnimation = static_cast<std::int32_t>(Row);
      break;
  }
}

void StepFrame(TAnimState& State, float Time, TFrameOverflow Overflow) {
  // NextFrame has to be handed over before it is counted on. With StartFrame 10, EndFrame 15 and
  // NextFrame 15, the current frame becomes 15 and the next 10.
  State.CurrentFrame = State.NextFrame;
  if (Overflow == TFrameOverflow::StartOver) {
    const std::int64_t Next = std::int64_t{State.NextFrame} + 1;
    State.NextFrame = Next > State.EndFrame ? State.StartFrame : static_cast<std::int32_t>(Next);
  } else {
    State.NextFrame = static_cast<std::int32_t>(static_cast<std::uint32_t>(State.NextFrame) + 1u);
    if (State.NextFrame > State.EndFrame) State.NextFrame = State.StartFrame;
  }
  State.LastTime = Time;
  // The time since the step just made: the drawing blends from the new
  // current frame, starting at weight 0.
  State.Interpolation = 0;
}

void StepFrameBack(TAnimState& State, float Time) {
  // StartFrame itself is left out, so stepping back from it lands on EndFrame. In a row 10 to 15,
  // 12 gives 11 with next 12, and 10 gives 15 with next 10.
  const bool InRow = State.CurrentFrame > State.StartFrame && State.CurrentFrame <= State.EndFrame;
  State.CurrentFrame = InRow ? State.CurrentFrame - 1 : State.EndFrame;
  const std::int64_t Next = std::int64_t{State.CurrentFrame} + 1;
  State.NextFrame = Next > State.EndFrame ? State.StartFrame : static_cast<std::int32_t>(Next);
  State.LastTime = Time;
  State.Interpolation = 0;
}

void AdvanceFrame(TAnimState& State, float Time) {
  State.Interpolation = Time - State.LastTime;
  // The interval is formed in extended precision (a rate of 0 gives an
  // infinite one, which never passes; a negative rate steps every time).
  if (1.0L / static_cast<long double>(State.FPS) >= static_cast<long double>(State.Interpolation)) return;
  // One step at most per call, however late it comes: LastTime becomes Time, so a long pause is
  // not caught up.
  StepFrame(State, Time, TFrameOverflow::StartOver);
}

void PoseAt(TAnimState& State, double Seconds, double Started) {
  // In 64 bits: the last frame less the first may take all 32.
  const std::int64_t Frames = std::max<std::int64_t>(std::int64_t{State.EndFrame} - State.StartFrame + 1, 1);
  double Steps = 0, Left = 0;
  const double Product = Seconds * State.FPS;
  if (State.FPS > 0 && Product > 0 && std::isfinite(Product)) {
    Steps = std::floor(Product);
    // 1.16 s at 25 fps is 29 steps, but the double nearest 1.16 lies below
    // it and gives 28.999999999999996: a product a few units of its last
    // place short of a whole step (at most a thousandth of one) has made it.
    const double Near = std::min(Product * 4 * std::numeric_limits<double>::epsilon(), 1.0 / 1024);
    if (Steps + 1 - Product <= Near) Steps += 1;
    Left = std::max(Product - Steps, 0.0);
  }
  // fmod is exact, and its result lies below Frames, which an int64 holds.
  const std::int64_t Key = State.StartFrame + static_cast<std::int64_t>(std::fmod(Steps, static_cast<double>(Frames)));
  State.CurrentFrame = static_cast<std::int32_t>(Key);
  State.NextFrame = Key + 1 > State.EndFrame ? State.StartFrame : static_cast<std::int32_t>(Key + 1);
  if (State.FPS > 0) {
    State.Interpolation = static_cast<float>(Left / State.FPS);
    State.LastTime = static_cast<float>(Started + Steps / State.FPS);
  } else {
    State.Interpolation = 0;
    State.LastTime = static_cast<float>(Started + Seconds);
  }
}

void FollowFrames(TAnimState& Carried, std::size_t CarriedFrames, const TAnimState& Torso) {
  auto Has = [CarriedFrames](std::int32_t F) { return F >= 0 && static_cast<std::size_t>(F) < CarriedFrames; };
  Carried = Torso;
  Carried.StartFrame = 0;
  Carried.EndFrame = CarriedFrames > 0 ? static_cast<std::int32_t>(CarriedFrames - 1) : 0;
  // With 5 carried frames and the torso between 4 and 5, both become 4; equal frames make the
  // blend weight harmless.
  if (!Has(Torso.CurrentFrame)) {
    Carried.CurrentFrame = Carried.NextFrame = 0;
  } else if (!Has(Torso.NextFrame)) {
    Carried.NextFrame = Carried.CurrentFrame;
  }
}

double BlendWeight(const TAnimState& State) {
  if (State.FPS <= 0) return 0.0;
  // At FPS 20, an Interpolation of 0.025 gives 0.5.
  const double Weight = static_cast<double>(State.Interpolation) * State.FPS;
  return Weight > 0.0 ? std::min(Weight, 1.0) : 0.0;  // NaN gives 0 too
}

namespace {

std::int32_t Plus(std::int32_t A, std::int32_t B) {  // wraps, as the shift was taken
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

}  // namespace

std::int32_t FileFirstFrame(const Q3Player& Player, std::int32_t Row) {
  if (Row < 0 || static_cast<std::size_t>(Row) >= Player.Animations.size()) return 0;
  const std::int32_t First = Player.Animations[static_cast<std::size_t>(Row)].FirstFrame;
  return Row >= FirstLegsRow ? Plus(First, Player.LegsFrameShift) : First;
}

std::int32_t LegsFileFrame(const Q3Player& Player, std::int32_t Frame) {
  // The row being played decides, since Frame alone does not tell which numbering it is in.
  return Player.LegsAnimation >= FirstLegsRow ? Plus(Frame, Player.LegsFrameShift) : Frame;
}
