// A fixture of the layering's check: another source of a program's folder, held to its method's rule.
#include "programs/demo/demo.h"
#include "app/app.h"
