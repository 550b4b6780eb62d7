// A fixture of the layering's check: the server, on the application, itself and the program list.
#include "app/app.h"
#include "programs/all_programs.h"
#include "serve/serve.h"
#include "programs/demo/demo.h"
#include "python/module.h"
