// Writes the man page kelvarin(6) to the file named by its argument. Its synopsis and options come
// from the command line's own table (the usage line and ManPageOptions), so
// the page names every option that --help names; the rest is its prose.
#include "CommandLine.h"

#include <cstdio>
#include <string>

namespace {

const char* const Description = R"(.SH DESCRIPTION
Kelvarin is a small interactive OpenGL demonstration. One window shows an
animated three-part MD3 player model (legs, torso and head joined at tags,
skinned, animated from an \fIanimation.cfg\fR table) standing in a textured
room in front of a wall mirror. The mirror is made with the stencil buffer:
the mirror quad is drawn into the stencil buffer as a mask, the player and the
room are drawn a second time mirrored along the mirror's normal, confined to
the mask and cut at the mirror plane by a clip plane, and a translucent mirror
texture is blended over them. The keys switch single steps of this on and off.
.PP
Beyond the demonstration the program is a small viewer for any player of
this format, also from a game's \fI.pk3\fR packs, and it shows the buffers
that the mirror technique writes.
)";

const char* const Keys = R"(.SH KEYS
.TP
.B c
clip plane on/off
.TP
.B s
stencil test on/off
.TP
.B r
room on/off
.TP
.B m
mirror surface on/off
.TP
.B w
wireframe on/off
.TP
.BR Left ", " Right ", " Up ", " Down
move the player (held)
.TP
.BR Home ", " End
turn the player (held)
.TP
.BR "Page Up" ", " "Page Down"
turn the whole scene (held)
.TP
.BR l ", " L ", " t ", " T
next or previous legs and torso animation
.TP
.BR k ", " K
next or previous skin
.TP
.B Space
pause or resume the animation; while paused,
.B .
and
.B ,
step one key frame on and back
.TP
.BR [ ", " ]
halve or double the animation's speed (\(mu1/8 to \(mu8)
.TP
.B i
the info overlay: the player, each part's animation and frames as
\fIanimation.cfg\fR numbers them, the speed, the switches, the frame rate
.TP
.B x
the helpers on the model: tags, tags and bounding boxes, normals, off
.TP
.B z
frame the camera on the player
.TP
.B F5
read the player's files again
.TP
.B F12
write the window's frame as \fIkelvarin\-NNNN.png\fR where the program was
started
.TP
.B b
the picture, the stencil buffer, the depth buffer
.TP
.B p
place the player in front of, behind or beside the mirror
.TP
.B 0
the camera back to the start view
.TP
.BR n ", " N
next or previous weapon of the data folder and the packs, or none
.TP
.B f
the weapon's muzzle flash on/off
.TP
.B g
the player's look: the game look (its shader scripts, lit and culled as
the games draw it) or the seed look
.TP
.B Escape
close the window
.PP
Dragging with the left mouse button turns and tilts the camera about its
centre, dragging with the right or middle button pans it, the wheel brings it
nearer or farther, and a double click returns it to the start view.
)";

const char* const Files = R"(.SH FILES
The program reads the room textures \fItexture02.jpg\fR (the mirror glass),
\fIfloor.jpg\fR and \fIwall.jpg\fR, the player folder \fImd3/\fR and the
font of its info overlay, \fIfonts/DejaVuSansMono.ttf\fR, from its data folder:
.IP 1. 4
the folder named by \fB\-\-data\fR;
.IP 2. 4
else the working directory, when it holds one of the room textures or a
folder \fImd3/\fR;
.IP 3. 4
else the first of these folders, found from where the program's file lies,
that holds them: the program's own folder, its \fIdata/\fR folder (a build
tree), and \fI../share/kelvarin\fR beside its \fIbin/\fR folder (the installed
data, \fI/usr/share/kelvarin\fR);
.IP 4. 4
else the working directory.
.PP
\fB\-\-verbose\fR names the folder when it was found in this way. A room
texture that is missing is named in one line on stderr, and its surfaces are
drawn white.
.TP
.I /usr/share/kelvarin/
the sample data of the installed program
.TP
.I /usr/share/doc/kelvarin/README.md
the whole description: the keys, the files, the player packs, the viewer
)";

const char* const ExitStatus = R"(.SH EXIT STATUS
.TP
.B 0
the window was closed (or SIGTERM or SIGINT asked the program to quit), or
the screenshot written; also when the X display goes away after that
.TP
.B 1
no display and no \fB\-\-screenshot\fR, no window could be made, the picture
could not be written, a screenshot run showed a message (the picture is still
written), the window was closed before the picture was written, or the X
display went away while the program was at work: it then ends at once
.TP
.B 2
a bad command line; one line names the option and what is wrong
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_man_page FILE.6\n");
    return 2;
  }
  std::FILE* Out = std::fopen(argv[1], "w");
  if (!Out) {
    std::perror(argv[1]);
    return 1;
  }
  std::string Usage = UsageLine();
  const std::string Program = "usage: kelvarin ";
  if (Usage.rfind(Program, 0) == 0) Usage.erase(0, Program.size());
  std::string Synopsis;
  for (const char C : Usage) Synopsis += C == '-' ? std::string("\\-") : std::string(1, C);
  std::fprintf(Out, ".TH KELVARIN 6 \"\" \"kelvarin %s\" \"Games\"\n", KELVARIN_VERSION);
  std::fprintf(Out, ".SH NAME\nkelvarin \\- an animated MD3 player in a room before a stencil mirror\n");
  std::fprintf(Out, ".SH SYNOPSIS\n.B kelvarin\n%s\n", Synopsis.c_str());
  std::fputs(Description, Out);
  std::fprintf(Out, ".SH OPTIONS\nEvery option with a value may also be written \\fB\\-\\-option=\\fIvalue\\fR; "
              "relative paths are taken from where the program was started.\n");
  std::fputs(ManPageOptions().c_str(), Out);
  std::fputs(Keys, Out);
  std::fputs(Files, Out);
  std::fputs(ExitStatus, Out);
  if (std::fclose(Out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
