// The program: the application object, the three windows and the message
// loop. With "--screenshot FILE" it renders the default script, searches
// the editor, grabs the part of the screen its windows cover into FILE (PNG)
// and ends, printing where the picture and the editor are in the grab.
#pragma once

namespace lumarc {

// lumarc's main: the exit code of the message loop.
int RunWorkbench(int argc, char** argv);

}  // namespace lumarc
