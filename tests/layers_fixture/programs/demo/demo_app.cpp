// A fixture of the layering's check: what the application shows of a program.
#include "accurate/demo.h"
#include "app/app.h"
#include "console/console.h"
#include "programs/demo/demo.h"
#include "record/record.h"
#include "programs/other/other.h"
#include "units/units.h"
