// The contact sheet (--sheet): one picture of every player in every skin,
// each in a cell of its own above its caption "player/skin", drawn in one
// GL context and written as one PNG. A cell's picture is the framed
// screenshot of that player and skin: the player alone before the
// backdrop's colour, framed as z frames it, posed at --time, in the look
// chosen. Each player's models are read once, for all of its skins, and
// every image once in the run: the pictures stay decoded while the sheet is
// drawn (TLoadAhead::KeepPictures), the game look's stage images stay in the
// one scene record the sheet draws with.
#pragma once

#include "CommandLine.h"
#include "LoadContext.h"
#include "ViewerOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One cell: the player's name as the caption gives it, its folder as the
// loaders take it, and the skin.
struct TSheetCell {
  std::string Player;
  std::string Folder;
  std::string Skin;
  std::string Caption() const { return Player + "/" + Skin; }
};

// The cells, player by player and each player's skins in order: of the one
// player folder given (Given), else of every player of the stack as
// --list-players lists them, else (a stack without players) of the
// program's own player, Folder.
std::vector<TSheetCell> SheetCells(const TLoadContext& Loading, const std::string& Folder, bool Given);

// The columns that fit SheetWidth (at least one, at most the cells), and
// the rows they make.
struct TSheetLayout {
  int Columns = 0, Rows = 0;
  int Width = 0, Height = 0;  // of the whole sheet, in pixels
  bool operator==(const TSheetLayout&) const = default;
};
TSheetLayout LayoutSheet(std::size_t Cells, int CellWidth, int CellHeight);

// "sheet: 40 of 85", due after every tenth cell and after the last.
bool SheetProgressDue(std::size_t Done, std::size_t Total);
std::string SheetProgressLine(std::size_t Done, std::size_t Total);

// The sheet as drawn: RGBA, top row first as a PNG stores it, and the cells
// whose player or skin failed to load (each said once on stderr; the cell
// shows the backdrop and its caption marked " (failed)").
struct TSheet {
  TSheetLayout Layout;
  std::vector<std::uint8_t> RGBA;
  std::size_t Failed = 0;
};

// Draws the sheet in the current GL context, whose window is CellWidth x
// CellHeight; Options are the viewer's (the look, --time, the backdrop,
// the rows, the level of detail). After each cell AfterCell (when set) is
// told how many are done.
TSheet DrawSheet(TLoadContext& Loading, const std::vector<TSheetCell>& Cells, const TViewerOptions& Options,
                 int CellWidth, int CellHeight, const std::function<void(std::size_t Done)>& AfterCell = {});

// The run of --sheet, once the stack is built and the window system
// started: a window of one cell and its context, the progress on stderr,
// the file written. The status: 0; 1 when a cell failed, a message was
// shown, or the file could not be written (the sheet is written all the
// same unless that failed).
int RunContactSheet(const TCommandLine& Options, TLoadContext& Loading, const TViewerOptions& Viewer,
                    const std::string& Folder, bool Given);
