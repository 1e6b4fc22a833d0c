// Writes the man page kelvarin(6) to the file named by its argument. Its synopsis and options come
// from the command line's own table (the usage line and ManPageOptions), and
// its keys from the key table (ManPageKeys), so the page names every option
// and key that --help names; the rest is its prose.
#include "CommandLine.h"

#include <cstdio>
#include <string>

namespace {

// Assembles a roff page by writing fixed prose and generated text to one file in page order:
// title, name, synopsis, description, options, keys, files and exit status. The prose constants
// are raw strings, so a roff escape such as \fB stands in them with a single backslash. Each
// starts with its .SH request and ends in a newline, because roff recognises a request only at the
// start of a line. main adds the generated parts between them and returns 2 for a wrong argument
// count, 1 for a file error and 0 otherwise.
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
.PP
A bare path opens what it is, as a file manager opens a file with the
program: a \fI.pk3\fR file or a folder as \fB\-\-pack\fR (a folder that holds
a player's \fIlower.md3\fR, \fIupper.md3\fR or \fIhead.md3\fR as
\fB\-\-player\fR), an \fI.md3\fR file as \fB\-\-player\fR of the folder that
holds it. Packs given bare alone, without \fB\-\-pack\fR and \fB\-\-player\fR,
show their first player (as \fB\-\-list\-players\fR lists it). A file dropped
on the window from a file manager opens the same way: a pack goes on top of
the packs read and its first player is shown, an \fI.md3\fR file or a
player's folder shows that player.
)";

// Only the head of the section: main writes the ManPageKeys text straight after it, which is what
// "the keys below" refers to.
const char* const Keys = R"(.SH KEYS
Only the keys below count, letters in the case shown. Held keys act once per
drawn frame.
)";

// The .IP items number the folders in order of preference, and .PP ends their indentation. A text
// line that began with a dot would be taken as a request, so keep that in mind when rewrapping.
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
what the program is, its keys and the options used most
.TP
.I /usr/share/doc/kelvarin/docs/
the whole description, one file per reader: the technique, the packs and the
game look, the viewer, the files and their limits, the code's layout, building
)";

// These are the exit codes of kelvarin, not of this tool, whose main has its own.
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
  // Mode "w" empties a file that already exists, so each run writes the page afresh.
  std::FILE* Out = std::fopen(argv[1], "w");
  if (!Out) {
    std::perror(argv[1]);
    return 1;
  }
  std::string Usage = UsageLine();
  const std::string Program = "usage: kelvarin ";
  // The synopsis prints the program name itself in bold, so the prefix is cut to avoid showing it
  // twice. rfind from position 0 matches only at the very start; a usage line that begins
  // otherwise is kept whole.
  if (Usage.rfind(Program, 0) == 0) Usage.erase(0, Program.size());
  std::string Synopsis;
  // Roff may set a plain hyphen as a typographic one, while \- gives a minus that can be copied
  // into a shell. For example, --data becomes \-\-data.
  for (const char C : Usage) Synopsis += C == '-' ? std::string("\\-") : std::string(1, C);
  // The empty second field of .TH is the page's date, so the output does not depend on the day it
  // is built.
  std::fprintf(Out, ".TH KELVARIN 6 \"\" \"kelvarin %s\" \"Games\"\n", KELVARIN_VERSION);
  std::fprintf(Out, ".SH NAME\nkelvarin \\- an animated MD3 player in a room before a stencil mirror\n");
  std::fprintf(Out, ".SH SYNOPSIS\n.B kelvarin\n%s\n", Synopsis.c_str());
  std::fputs(Description, Out);
  // In this ordinary literal each roff backslash is doubled, unlike in the raw strings above. The
  // ManPageOptions text follows under the same heading.
  std::fprintf(Out, ".SH OPTIONS\nEvery option with a value may also be written \\fB\\-\\-option=\\fIvalue\\fR; "
              "relative paths are taken from where the program was started.\n");
  std::fputs(ManPageOptions().c_str(), Out);
  std::fputs(Keys, Out);
  std::fputs(ManPageKeys().c_str(), Out);
  std::fputs(Files, Out);
  std::fputs(ExitStatus, Out);
  // Buffered text may reach the disk only now, so a full disk can first show as a failed close.
  if (std::fclose(Out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
