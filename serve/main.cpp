// The executable hydraulics-serve.
#include "serve/serve.h"

int main(int argc, char** argv) { return serve::serve_main(argc, argv); }
