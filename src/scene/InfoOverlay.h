// The info overlay (key i, --info): a text panel in the window's top left
// corner over the finished frame (so also in the screenshots taken while
// it is on), telling what is on screen: the player and skin, each part's
// animation with its frames as animation.cfg numbers them and its blend
// weight, the speed and the clock, the five switches, the helpers with the
// tags' names, and the frame rate.
#pragma once

#include "Scene.h"
#include "TextPanel.h"

#include <string>
#include <vector>

// The overlay's lines. This is the one place its content is made: a part
// of the scene added later (the look, the weapon) adds its line here.
std::vector<std::string> InfoLines(const TScene& Scene);

// Draws the overlay over the frame when it is on (nothing, and no GL call,
// when it is off), in the panel's own projection; every GL state stays as
// it was. Needs the frame's context current.
void DrawInfoOverlay(const TScene& Scene, TTextPanel& Panel, int Width, int Height);
