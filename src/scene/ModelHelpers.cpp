/*
 * Draws tag axes, frame boxes or normals over the player, and computes the box that encloses its
 * vertices. Both jobs walk the same tree, from the lower model through Links, each child placed by
 * its parent's tag matrix. DrawTree leaves the multiplying to GL's matrix stack and starts from
 * the current modelview matrix, so the caller must have placed the player first. TBoxWalk makes no
 * GL call for its matrices: it multiplies them itself, from a placement and animation states it is
 * given.
 */
#include "ModelHelpers.h"

#include "Animation.h"
#include "PlayerDraw.h"

#include <algorithm>
#include <array>

namespace {

using TMatrix = std::array<double, 16>;  // column-major, as GL keeps them

// The product A * B, which applies B to a point first: with A the parent's placement and B a tag's
// matrix it places the child. Element (row, column) lies at column * 4 + row, so the x translation
// is at 12.
TMatrix Times(const TMatrix& A, const std::array<GLfloat, 16>& B) {
  TMatrix M{};
  for (int Column = 0; Column < 4; ++Column)
    for (int Row = 0; Row < 4; ++Row) {
      double Sum = 0;
      for (int K = 0; K < 4; ++K) Sum += A[std::size_t(K * 4 + Row)] * double(B[std::size_t(Column * 4 + K)]);
      M[std::size_t(Column * 4 + Row)] = Sum;
    }
  return M;
}

// ---------------------------------------------------------------- drawing

void DrawAxes() {
  glBegin(GL_LINES);
  const GLfloat Colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int Axis = 0; Axis < 3; ++Axis) {
    glColor3fv(Colours[Axis]);
    GLfloat End[3] = {0, 0, 0};
    End[Axis] = TagAxisLength;
    glVertex3f(0, 0, 0);
    glVertex3fv(End);
  }
  glEnd();
}

void DrawFrameBox(const TMD3Model& Model) {
  if (Model.Frames.empty()) return;
  const TMD3Frame& F = Model.Frames[FrameIn(Model.Frames.size(), Model.Anim.CurrentFrame)];
  const float* Lo = F.Min;
  const float* Hi = F.Max;
  auto Corner = [&](int I) { glVertex3f(I & 1 ? Hi[0] : Lo[0], I & 2 ? Hi[1] : Lo[1], I & 4 ? Hi[2] : Lo[2]); };
  glColor3f(1, 1, 0);
  glBegin(GL_LINES);
  // The twelve edges: between corners that differ in one coordinate.
  for (int I = 0; I < 8; ++I)
    for (int Bit : {1, 2, 4})
      if (!(I & Bit)) {
        // Starting only from the corner whose bit is clear draws each edge once: 8 corners times 3
        // bits, halved, gives twelve.
        Corner(I);
        Corner(I | Bit);
      }
  glEnd();
}

// At the blend the meshes are drawn with (DrawMeshFrames).
void DrawNormals(const TMD3Model& Model) {
  const TNormalTable& Normals = NormalTable();
  const double Weight = BlendWeight(Model.Anim);
  auto Blend = [Weight](double From, double To) { return From + (To - From) * Weight; };
  glColor3f(0, 1, 1);
  glBegin(GL_LINES);
  for (const TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    const std::size_t V = static_cast<std::size_t>(Mesh.Header.NumVerts);
    // Vertices holds the key frames one after another, V entries each: with V = 40, 200 entries
    // are 5 frames and frame 3 starts at entry 120. V must not be zero here.
    const std::size_t Frames = Mesh.Vertices.size() / V;
    const std::size_t Base0 = FrameIn(Frames, Model.Anim.CurrentFrame) * V;
    const std::size_t Base1 = FrameIn(Frames, Model.Anim.NextFrame) * V;
    for (std::size_t K = 0; K < V; ++K) {
      const TMD3Vertex& A = Mesh.Vertices[Base0 + K];
      const TMD3Vertex& B = Mesh.Vertices[Base1 + K];
      const float* NA = Normals[A.Normal[0]][A.Normal[1]].data();
      const float* NB = Normals[B.Normal[0]][B.Normal[1]].data();
      double P[3], N[3];
      for (int C = 0; C < 3; ++C) {
        P[C] = Blend(A.Vertex[C] / 64.0, B.Vertex[C] / 64.0);
        // The blended normal is not brought back to unit length: halfway between (1, 0, 0) and (0,
        // 1, 0) it is (0.5, 0.5, 0), so its line is drawn shorter, about 0.71 of NormalLength.
        N[C] = Blend(NA[C], NB[C]);
      }
      glVertex3d(P[0], P[1], P[2]);
      glVertex3d(P[0] + N[0] * NormalLength, P[1] + N[1] * NormalLength, P[2] + N[2] * NormalLength);
    }
  }
  glEnd();
}

// The model and, at each linked tag, its child, as DrawModelTree walks
// them; the tags without a child get their axes too.
void DrawTree(const TMD3Model& Model, THelpers Helpers, int Depth) {
  // Deeper than any player: a model linked into a circle stops here.
  if (Depth > 16) return;
  if (Helpers == THelpers::Normals) DrawNormals(Model);
  if (Helpers == THelpers::TagsAndBoxes) DrawFrameBox(Model);
  if (!HasTagFrames(Model)) return;
  for (std::size_t I = 0; I < Model.Links.size(); ++I) {
    const std::array<GLfloat, 16> M = TagMatrix(Model, I);
    // Each tag gets its own push and pop, so the next tag starts from this model's matrix again.
    // The depth limit also bounds the nesting to 17 pushes here.
    glPushMatrix();
    glMultMatrixf(M.data());
    if (Helpers != THelpers::Normals) DrawAxes();
    if (const TMD3Model* Child = Model.Links[I]) DrawTree(*Child, Helpers, Depth + 1);
    glPopMatrix();
  }
}

// ---------------------------------------------------------------- the box

struct TBoxWalk {
  // The walk uses these states in place of the three parts' own Anim, so the box can be that of
  // another pose than the one shown. They are held by reference and must outlive the walk.
  const Q3Player& Player;
  const TAnimState& Legs;
  const TAnimState& Torso;
  const TAnimState& Head;
  TBox Box;

  TAnimState StateOf(const TMD3Model& Model) const {
    // Parts are told apart by address, so the walk must run over the models inside Player itself,
    // not over copies.
    if (&Model == &Player.Lower) return Legs;
    if (&Model == &Player.Upper) return Torso;
    if (&Model == &Player.Head) return Head;
    // The weapon's models take the torso's frames.
    TAnimState Carried = Model.Anim;
    FollowFrames(Carried, Model.Frames.size(), Torso);
    return Carried;
  }

  void Add(const TMatrix& M, double X, double Y, double Z) {
    for (int Row = 0; Row < 3; ++Row) {
      const double V = M[std::size_t(Row)] * X + M[std::size_t(4 + Row)] * Y + M[std::size_t(8 + Row)] * Z +
                       M[std::size_t(12 + Row)];
      // While the box is empty the first point sets both bounds on all three axes. That is why
      // Walk clears Empty only after Add returns; clearing it inside this loop would compare y and
      // z with bounds not yet set.
      Box.Min[Row] = Box.Empty ? V : std::min(Box.Min[Row], V);
      Box.Max[Row] = Box.Empty ? V : std::max(Box.Max[Row], V);
    }
  }

  void Walk(const TMD3Model& Model, const TMatrix& M, int Depth) {
    if (Depth > 16) return;
    // The current key frame alone.
    TAnimState State = StateOf(Model);
    // With no interpolation the tag matrices belong to the same key frame as the vertices read
    // below, so the children stay joined to their parent.
    State.Interpolation = 0;
    for (const TMesh& Mesh : Model.Meshes) {
      if (!Mesh.Valid) continue;
      const std::size_t V = static_cast<std::size_t>(Mesh.Header.NumVerts);
      const std::size_t Base = FrameIn(Mesh.Vertices.size() / V, State.CurrentFrame) * V;
      for (std::size_t K = 0; K < V; ++K) {
        const TMD3Vertex& P = Mesh.Vertices[Base + K];
        Add(M, P.Vertex[0] / 64.0, P.Vertex[1] / 64.0, P.Vertex[2] / 64.0);
        Box.Empty = false;
      }
    }
    if (!HasTagFrames(Model)) return;
    for (std::size_t I = 0; I < Model.Links.size(); ++I)
      if (const TMD3Model* Child = Model.Links[I]) Walk(*Child, Times(M, TagMatrix(Model, I, State)), Depth + 1);
  }
};

}  // namespace

const char* HelpersName(THelpers Helpers) {
  switch (Helpers) {
    case THelpers::Off: return "off";
    case THelpers::Tags: return "tags";
    case THelpers::TagsAndBoxes: return "tags and boxes";
    case THelpers::Normals: return "normals";
  }
  return "off";
}

void DrawHelpers(const TScene& Scene) {
  const THelpers Helpers = Scene.Viewer.Helpers;
  if (Helpers == THelpers::Off) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  // Normals are depth-tested, so the body hides those behind it. Axes and boxes are drawn without
  // the test, since many would otherwise vanish inside the meshes.
  if (Helpers == THelpers::Normals) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  DrawTree(Scene.Player.Lower, Helpers, 0);
  glPopMatrix();
  glPopAttrib();
}

std::vector<std::string> TagNames(const TMD3Model& Model) {
  std::vector<std::string> Names;
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I) Names.push_back(CharsToString(Model.Tags[I].Name));
  return Names;
}

// The box is in the space Placement (column-major) maps to. A tree without a valid mesh adds no
// point, so callers must check Empty before using the bounds.
TBox PlayerBox(const Q3Player& Player, const TAnimState& Legs, const TAnimState& Torso, const TAnimState& Head,
               const double Placement[16]) {
  TBoxWalk Walk{Player, Legs, Torso, Head, {}};
  TMatrix M;
  std::copy(Placement, Placement + 16, M.begin());
  Walk.Walk(Player.Lower, M, 0);
  return Walk.Box;
}
