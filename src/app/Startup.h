#pragma once

// Starts the program: the application object, the look, the title, the
// windows in their order, then the message loop. Returns the exit code.
int runFanfile(int argc, char **argv);
