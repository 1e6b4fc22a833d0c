/*
 * Draws the chosen helpers as GL lines and measures the player's box, both by walking the tag tree
 * from the legs with WalkTags. DrawHelpers sets the GL state and DrawTree then draws at each place
 * of the walk, relying on that state. PlayerBox makes no GL call: it moves the vertices by
 * matrices of its own and takes its poses from the caller instead of from the models.
 */
#include "ModelHelpers.h"

#include "Animation.h"
#include "PlayerDraw.h"
#include "PlayerPose.h"

#include <algorithm>
#include <array>

namespace {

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
  // Bits 0, 1 and 2 of the corner's number pick Hi over Lo for x, y and z: corner 5 (binary 101)
  // is high x, low y, high z.
  auto Corner = [&](int I) { glVertex3f(I & 1 ? Hi[0] : Lo[0], I & 2 ? Hi[1] : Lo[1], I & 4 ? Hi[2] : Lo[2]); };
  glColor3f(1, 1, 0);
  glBegin(GL_LINES);
  // The twelve edges: between corners that differ in one coordinate.
  for (int I = 0; I < 8; ++I)
    for (int Bit : {1, 2, 4})
      if (!(I & Bit)) {
        // Starting only where the bit is clear gives each edge once: corner 0 starts three (to 1,
        // 2 and 4), corner 7 none.
        Corner(I);
        Corner(I | Bit);
      }
  glEnd();
}

// At the blend the meshes are drawn with (DrawMeshFrames), in double.
void DrawNormals(const TMD3Model& Model) {
  glColor3f(0, 1, 1);
  glBegin(GL_LINES);
  for (const TMesh& Mesh : Model.Meshes) {
    if (!Mesh.Valid) continue;
    const TKeyFrameBlend Blend(Mesh, Model.Anim.CurrentFrame, Model.Anim.NextFrame, BlendWeight(Model.Anim));
    for (std::size_t K = 0; K < Blend.Vertices(); ++K) {
      const std::array<double, 3> P = Blend.Position<double>(K), N = Blend.Normal<double>(K);
      glVertex3d(P[0], P[1], P[2]);
      // The length is in model units, so the current modelview scales it: under the direct
      // player's scale of 0.1, 2 units become 0.2 in the room.
      glVertex3d(P[0] + N[0] * NormalLength, P[1] + N[1] * NormalLength, P[2] + N[2] * NormalLength);
    }
  }
  glEnd();
}

// The models and their tags where the drawing places them (WalkTags): each
// tag's axes, then what hangs on it, the tags without a child included.
void DrawTree(const TMD3Model& Root, THelpers Helpers) {
  WalkTags(Root, [Helpers](const TTreePlace& Place) {
    // Popped again before the walk goes on, so each place starts from the root's modelview and
    // needs its whole chain of tags multiplied on, not just the last one.
    glPushMatrix();
    MultiplyTags(Place);
    // Depth 0 is the root model, which hangs on no tag and so gets no axes.
    if (Place.Depth > 0 && Helpers != THelpers::Normals) DrawAxes();
    if (Place.Model && Helpers == THelpers::Normals) DrawNormals(*Place.Model);
    if (Place.Model && Helpers == THelpers::TagsAndBoxes) DrawFrameBox(*Place.Model);
    glPopMatrix();
    return true;
  });
}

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
  // Covers what the helpers change below: the enables, the current colour, the line width and the
  // depth test. The pop at the end must match it, so a return in between would leave the stack
  // unbalanced.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  if (Helpers == THelpers::Normals) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  DrawTree(Scene.Player.Lower, Helpers);
  glPopMatrix();
  glPopAttrib();
}

std::vector<std::string> TagNames(const TMD3Model& Model) {
  std::vector<std::string> Names;
  // An MD3 file stores a full set of tags for each frame, so Tags can be longer than Links;
  // stopping at the shorter keeps to the first set and within both.
  const std::size_t Count = std::min(Model.Links.size(), Model.Tags.size());
  for (std::size_t I = 0; I < Count; ++I) Names.push_back(CharsToString(Model.Tags[I].Name));
  return Names;
}

TBox PlayerBox(const Q3Player& Player, const TAnimState& Legs, const TAnimState& Torso, const TAnimState& Head,
               const double Placement[16]) {
  // Each part at the current key frame of its state alone, its tags too.
  const auto StateOf = [&](const TMD3Model& Model) {
    // Works on a copy, so measuring a pose leaves the player's animation untouched. The parts are
    // told apart by address, which is why the walk must run over this same Player.
    TAnimState State = Model.Anim;
    if (&Model == &Player.Lower) State = Legs;
    else if (&Model == &Player.Upper) State = Torso;
    else if (&Model == &Player.Head) State = Head;
    else FollowFrames(State, Model.Frames.size(), Torso);  // the weapon's models take the torso's frames
    // With no blend weight the tags stay at the key frame too, in step with the vertices below.
    State.Interpolation = 0;
    return State;
  };
  TMatrix Base;
  std::copy(Placement, Placement + 16, Base.begin());
  TBox Box;
  WalkTags(
      Player.Lower,
      [&](const TTreePlace& Place) {
        if (!Place.Model) return true;
        const TMatrix M = Placed(Base, Place);
        for (const TMesh& Mesh : Place.Model->Meshes) {
          if (!Mesh.Valid) continue;
          // The same frame on both sides with weight 0: the pose is the key frame itself.
          const TKeyFrameBlend Frame(Mesh, Place.State.CurrentFrame, Place.State.CurrentFrame, 0);
          for (std::size_t K = 0; K < Frame.Vertices(); ++K) {
            const std::array<float, 3>& P = Frame.KeyPosition(K);
            for (int Row = 0; Row < 3; ++Row) {
              const double V = M[std::size_t(Row)] * P[0] + M[std::size_t(4 + Row)] * P[1] +
                               M[std::size_t(8 + Row)] * P[2] + M[std::size_t(12 + Row)];
              // The first vertex replaces the zero defaults; otherwise the origin would count as a
              // point, and x from 5 to 9 would come out as 0 to 9.
              Box.Min[Row] = Box.Empty ? V : std::min(Box.Min[Row], V);
              Box.Max[Row] = Box.Empty ? V : std::max(Box.Max[Row], V);
            }
            // Cleared only after all three rows, since each axis has to take its first value from
            // this vertex.
            Box.Empty = false;
          }
        }
        return true;
      },
      StateOf);
  return Box;
}
