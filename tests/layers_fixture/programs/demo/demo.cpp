// A fixture of the layering's check: a program's method.
#include "programs/demo/demo.h"
#include "console/console.h"
#include "record/record.h"
#include "accurate/demo.h"
#include "app/app.h"
#include "programs/other/other.h"
#include "units/units.h"
