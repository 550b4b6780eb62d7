// The executable of hydraulics serve, which the command hydraulics runs in
// its place (app/hydraulics.h).
#include "serve/serve.h"

int main(int argc, char** argv) { return serve::serve_main(argc, argv); }
