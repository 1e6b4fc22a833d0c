// The player's animation: choosing the rows its legs and torso play, and
// stepping each part through its key frames, by the clock or one at a time.
#pragma once

#include "Player.h"

#include <cstddef>
#include <cstdint>

// Selects a named row (0 to 24; others change nothing): a BOTH_ row for
// the legs and the torso, a torso row for the torso, a legs row for the
// legs. The head is never given one.
void SetAnimation(Q3Player& Player, std::uint32_t Row);

// How the step from the frame 2^31 - 1, the last a 32-bit counter holds,
// goes on: StartOver counts the next frame in 64 bits, which lies past
// every end frame, so the row starts over; Wrap counts it in 32 bits, which
// wraps to -2^31, no end frame's past, so the count goes on from there.
enum class TFrameOverflow { StartOver, Wrap };

// One key-frame step at Time: the next key frame becomes the current one,
// the frame after it (past the row's end frame: its start frame) the next,
// and the pose shows the new current frame unblended.
void StepFrame(TAnimState& State, float Time, TFrameOverflow Overflow);
// One key-frame step back at Time, the inverse of StepFrame within the row:
// the key frame before the current one becomes current (before the start
// frame: the end frame; from outside the row: the end frame too), the next
// is the one after it as StepFrame would take it, and the pose shows the
// new current frame unblended.
void StepFrameBack(TAnimState& State, float Time);

// The step by the clock: Interpolation becomes the time since the last
// step, and once more than 1/FPS has passed the part steps (StartOver).
void AdvanceFrame(TAnimState& State, float Time);

// The pose that a part's row reaches Seconds after it started at its first
// frame at the time Started, stepping at the row's rate without missing a
// step (a live clock misses those that fall between two slow frames): of
// the floor(Seconds x FPS) steps made, the key frame is StartFrame plus
// their count modulo the row's frames (StartFrame to EndFrame, at least the
// one), the next one follows it in the row (after the last: the first),
// and what is left of Seconds x FPS blends toward it. A step that Seconds
// meets but for the rounding of its decimals counts as made. A row without
// a rate (FPS 0 or less) stands at its first frame, unblended. LastTime
// becomes the time of the last step, so that the clock goes on from the
// pose.
void PoseAt(TAnimState& State, double Seconds, double Started = 0);

// A model carried by the torso (the weapon's) takes the torso's frames:
// the torso's current and next frame and its blend where the model has
// both frames, the current one unblended where it has only that, and its
// frame 0 otherwise (a model of one frame always).
void FollowFrames(TAnimState& Carried, std::size_t CarriedFrames, const TAnimState& Torso);

// The fraction of the key-frame interval that has passed, in [0, 1].
double BlendWeight(const TAnimState& State);

// Frames as animation.cfg numbers them. The legs' rows are shifted back on
// loading (Q3Player::LegsFrameShift); the frames of a BOTH_ row and of the
// torso's rows are the file's own.
// A row's first frame in the file's numbering.
std::int32_t FileFirstFrame(const Q3Player& Player, std::int32_t Row);
// A frame of the legs, which play the row Player.LegsAnimation.
std::int32_t LegsFileFrame(const Q3Player& Player, std::int32_t Frame);
