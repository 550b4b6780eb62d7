// A fixture of the layering's check: the Python module, on the application and the program list.
#include <pybind11/pybind11.h>

#include "app/app.h"
#include "programs/all_programs.h"
#include "programs/demo/demo.h"
#include "serve/serve.h"
