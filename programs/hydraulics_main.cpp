// The command hydraulics: every program of programs/CMakeLists.txt's list
// (programs/all_programs.h, generated from it at configure time), and the
// web server where this build has it (SUITE_SERVER, its executable's path
// from this one's folder, set by serve/CMakeLists.txt).
#include "app/hydraulics.h"
#include "programs/all_programs.h"

#ifndef SUITE_SERVER
#define SUITE_SERVER nullptr
#endif

int main(int argc, char** argv) { return app::hydraulics_main(programs::all_programs, SUITE_SERVER, argc, argv); }
