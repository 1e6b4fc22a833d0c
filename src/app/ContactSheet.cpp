#include "ContactSheet.h"

#include "Forms.h"
#include "FrameUpdate.h"
#include "GameLook.h"
#include "ImportMD3.h"
#include "MirrorScene.h"
#include "OpenGL12.h"
#include "PlayerFiles.h"
#include "Reload.h"
#include "Scene.h"
#include "Screenshot.h"
#include "TextPanel.h"
#include "Viewer.h"
#include "WindowScreenshot.h"
#include "kelvarin_main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The last part of a folder's path, as the caption names its player.
std::string LastPart(std::string Folder) {
  while (!Folder.empty() && (Folder.back() == '/' || Folder.back() == PathSeparator)) Folder.pop_back();
  const std::size_t Slash = Folder.find_last_of(std::string("/") + PathSeparator);
  return Slash == std::string::npos ? Folder : Folder.substr(Slash + 1);
}

// The scene as a new form's start-up leaves it for these options: the
// record's own start (the clock held at --time), the room's place and
// turn, the switches on, then the viewer's options (the framing, the pose).
// The player, the textures and what the game look read stay.
void StartCell(TScene& Scene, const TViewerOptions& Options) {
  const TScene Fresh(Options);
  Scene.ViewerOptions = Options;
  Scene.Viewer = Fresh.Viewer;
  Scene.Look = Fresh.Look;
  Scene.ModelYaw = Fresh.ModelYaw;
  Scene.CurrentTime = Fresh.CurrentTime;
  Scene.FrameCount = 0;
  Scene.Wireframe = false;
  Scene.ModelPos = MakeVector(0, 0, 2);
  Scene.SceneRotation = MakeVector(0, 325, 0);
  Scene.UseStencil = Scene.UseClipPlane = Scene.ShowRoom = Scene.ShowMirrorSurface = true;
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.LegsRow));
  SetAnimation(Scene.Player, static_cast<std::uint32_t>(Options.TorsoRow));
  ApplyViewerOptions(Scene);
}

// Every mesh as a fresh loading leaves it before its skin is worn, so that
// a skin worn after another shows only what it names itself.
void TakeOffSkin(Q3Player& Player) {
  for (TMD3Model* Model : {&Player.Lower, &Player.Upper, &Player.Head})
    for (TMesh& Mesh : Model->Meshes) {
      Mesh.Picture.reset();
      Mesh.HasPicture = false;
      Mesh.SkinPath.clear();
      Mesh.TexturePath.clear();
    }
}

// The player's parts as its loading left them, for each skin's cell to
// start from.
struct TLoadedPose {
  TAnimState Lower, Upper, Head;
  void Keep(const Q3Player& Player) {
    Lower = Player.Lower.Anim, Upper = Player.Upper.Anim, Head = Player.Head.Anim;
  }
  void Restore(Q3Player& Player) const {
    Player.Lower.Anim = Lower, Player.Upper.Anim = Upper, Player.Head.Anim = Head;
  }
};

// The cell's rows (bottom row first, CellWidth x CellHeight) into the
// sheet's (bottom row first, as WritePNG takes it).
void PlaceCell(TSheet& Sheet, std::size_t Index, int CellWidth, int CellHeight, const std::vector<std::uint8_t>& Cell) {
  const int Column = static_cast<int>(Index % static_cast<std::size_t>(Sheet.Layout.Columns));
  const int Row = static_cast<int>(Index / static_cast<std::size_t>(Sheet.Layout.Columns));
  const std::size_t SheetStride = std::size_t(Sheet.Layout.Width) * 4, CellStride = std::size_t(CellWidth) * 4;
  const std::size_t Bottom = std::size_t(Sheet.Layout.Rows - 1 - Row) * std::size_t(CellHeight);
  for (int Y = 0; Y < CellHeight; ++Y)
    std::memcpy(Sheet.RGBA.data() + (Bottom + std::size_t(Y)) * SheetStride + std::size_t(Column) * CellStride,
                Cell.data() + std::size_t(Y) * CellStride, CellStride);
}

}  // namespace

std::vector<TSheetCell> SheetCells(const TLoadContext& Loading, const std::string& Folder, bool Given) {
  std::vector<TSheetCell> Cells;
  const auto AddPlayer = [&](const std::string& Name, const std::string& PlayerFolder,
                             const std::vector<std::string>& Skins) {
    for (const std::string& Skin : Skins) Cells.push_back(TSheetCell{Name, PlayerFolder, Skin});
  };
  const std::vector<TPlayerInfo> Players = Given ? std::vector<TPlayerInfo>{} : ListPlayers(Loading.Files);
  if (Players.empty()) {
    AddPlayer(LastPart(Folder), Folder, SkinsIn(Loading, Folder));
    return Cells;
  }
  for (const TPlayerInfo& Player : Players)
    AddPlayer(Player.Name, std::string(PlayersFolder) + Player.Name + "/", Player.Skins);
  return Cells;
}

TSheetLayout LayoutSheet(std::size_t Cells, int CellWidth, int CellHeight) {
  TSheetLayout Layout;
  if (Cells == 0 || CellWidth <= 0 || CellHeight <= 0) return Layout;
  const std::size_t Fit = std::max(1, SheetWidth / CellWidth);
  Layout.Columns = static_cast<int>(std::min(Cells, Fit));
  Layout.Rows = static_cast<int>((Cells + std::size_t(Layout.Columns) - 1) / std::size_t(Layout.Columns));
  Layout.Width = Layout.Columns * CellWidth;
  Layout.Height = Layout.Rows * CellHeight;
  return Layout;
}

bool SheetProgressDue(std::size_t Done, std::size_t Total) { return Done == Total || Done % 10 == 0; }

std::string SheetProgressLine(std::size_t Done, std::size_t Total) {
  return "sheet: " + std::to_string(Done) + " of " + std::to_string(Total);
}

TSheet DrawSheet(TLoadContext& Loading, const std::vector<TSheetCell>& Cells, const TViewerOptions& Options,
                 int CellWidth, int CellHeight, const std::function<void(std::size_t Done)>& AfterCell) {
  TSheet Sheet;
  Sheet.Layout = LayoutSheet(Cells.size(), CellWidth, CellHeight);
  const TColour Back = Options.Backdrop;
  Sheet.RGBA.resize(std::size_t(Sheet.Layout.Width) * std::size_t(Sheet.Layout.Height) * 4);
  for (std::size_t I = 0; I < Sheet.RGBA.size(); I += 4) {
    Sheet.RGBA[I] = Back.R, Sheet.RGBA[I + 1] = Back.G, Sheet.RGBA[I + 2] = Back.B, Sheet.RGBA[I + 3] = 255;
  }
  SetStartGLState();
  // The player's picture above the caption's strip, projected as the
  // window of a screenshot of that size is (FormResize).
  const int PictureHeight = CellHeight - SheetCaptionHeight;
  glViewport(0, SheetCaptionHeight, CellWidth, PictureHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0,
                 static_cast<double>(static_cast<long double>(CellWidth) / static_cast<long double>(PictureHeight)),
                 0.1, 1024.0);
  glMatrixMode(GL_MODELVIEW);

  TTextPanel Caption(Loading.OnDisk(TextPanelFontFile), 14, TextPanelFontFile);
  Caption.SetCorner(TPanelCorner::BottomLeft);
  Caption.FontReady();
  // One record for the whole sheet, so that the game look reads its
  // scripts and stage images once; the player changes in it.
  TScene Scene(Options);
  TLoadAhead Pictures;
  Pictures.KeepPictures();
  std::string Loaded;  // the folder whose models the scene's player holds
  TLoadedPose Pose;
  for (std::size_t I = 0; I < Cells.size(); ++I) {
    const TSheetCell& Cell = Cells[I];
    TViewerOptions CellOptions = Options;
    CellOptions.PlayerFolder = Cell.Folder;
    CellOptions.Skin = Cell.Skin;
    std::optional<ELoadError> Failure;
    if (Cell.Folder != Loaded) {
      Q3Player Fresh;
      Failure = LoadFailure(TLoadPlace{Cell.Folder, 0}, [&] {
        LoadPlayer(Loading, Fresh, Cell.Folder, Cell.Skin, Options.LevelOfDetail, &Pictures);
      });
      // The player before goes, its textures with it.
      SwapPlayers(Scene.Player, Fresh);
      Pose.Keep(Scene.Player);
      // A broken player is read again for its next skin, which then says
      // what is wrong with it too.
      Loaded = Failure ? std::string() : Cell.Folder;
    } else {
      TakeOffSkin(Scene.Player);
      Pose.Restore(Scene.Player);
      Failure = LoadFailure(TLoadPlace{Cell.Folder + SkinFileName(PlayerParts[0], Cell.Skin), 0}, [&] {
        LookAheadSkins(Loading, Cell.Folder, Cell.Skin, Pictures);
        WearSkin(Loading, Scene.Player, Cell.Folder, Cell.Skin, &Pictures);
      });
    }
    // What each mesh wears is looked at again for the new player or skin.
    for (std::vector<TMeshLook>& Meshes : Scene.GameLook.Meshes) Meshes.clear();
    if (Failure) {
      ShowLoadFailure(*Failure);
      ++Sheet.Failed;
      glClearColor(Back.R / 255.0f, Back.G / 255.0f, Back.B / 255.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
      StartCell(Scene, CellOptions);
      // The frame's steps, as the window's: prepare, update, draw.
      PrepareGameLook(Scene, Loading, ShowLoadFailure);
      UpdateScene(Scene);
      RenderScene(Scene);
    }
    Caption.SetLines({Cell.Caption() + (Failure ? " (failed)" : "")});
    Caption.Draw(CellWidth, CellHeight);
    PlaceCell(Sheet, I, CellWidth, CellHeight, ReadPicture(CellWidth, CellHeight));
    if (AfterCell) AfterCell(I + 1);
  }
  return Sheet;
}

int RunContactSheet(const TCommandLine& Options, TLoadContext& Loading, const TViewerOptions& Viewer,
                    const std::string& Folder, bool Given) {
  const std::vector<TSheetCell> Cells = SheetCells(Loading, Folder, Given);
  if (Cells.empty()) {
    std::fprintf(stderr, "kelvarin: no picture: no player in the data folder or the packs has a complete skin\n");
    return 1;
  }
  const int Width = Options.CellWidth, Height = Options.CellHeight;
  TForm Window;
  Window.KeepClientSize = true;
  Window.Width = Width;
  Window.Height = Height;
  HDC DC = GetDC(Window.Handle());
  HPALETTE Palette = nullptr;
  HGLRC RC = CreateContext(DC, opDoubleBuffered, 32, 24, 8, 0, 0, 0, Palette);
  if (!RC) {
    std::fprintf(stderr, "kelvarin: no picture: no rendering context for the sheet\n");
    return 1;
  }
  if (Window.ClientWidth() != Width || Window.ClientHeight() != Height) {
    std::fprintf(stderr, "kelvarin: no picture: the window for a cell is %d x %d, not %d x %d\n",
                 Window.ClientWidth(), Window.ClientHeight(), Width, Height);
    DestroyContext(RC);
    return 1;
  }
  ActivateContext(DC, RC);
  const int ShownBefore = Application.ExceptionsShown;
  TSheet Sheet = DrawSheet(Loading, Cells, Viewer, Width, Height, [&](std::size_t Done) {
    if (!SheetProgressDue(Done, Cells.size())) return;
    std::fprintf(stderr, "%s\n", SheetProgressLine(Done, Cells.size()).c_str());
    std::fflush(stderr);
  });
  DeactivateContext();
  DestroyContext(RC);
  int Status = Sheet.Failed > 0 || Application.ExceptionsShown > ShownBefore ? 1 : 0;
  try {
    WritePNG(Options.Sheet, Sheet.Layout.Width, Sheet.Layout.Height, Sheet.RGBA);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kelvarin: cannot write \"%s\": %s\n", Options.Sheet.c_str(), E.what());
    Status = 1;
  }
  if (Sheet.Failed > 0)
    std::fprintf(stderr, "kelvarin: %zu of %zu cells failed to load\n", Sheet.Failed, Cells.size());
  return Status;
}
