#pragma once

// The program: the single-instance check before anything else, the application object, the
// process-wide objects, the hand-over server, the application's exception handler, the
// settings warnings, the sample login (./run.sh), the style, then the main window and the
// event loop. Returns the exit code.
int RunTavrimoor(int argc, char **argv);
