// A fixture of the layering's check: the run-time, which includes only itself.
#include <vector>

#include "console/console.h"
#include "record/record.h"
  #  include <app/app.h>
#include "units/units.h"
