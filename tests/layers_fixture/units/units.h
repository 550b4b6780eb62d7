// A fixture of the layering's check: the units layer, on the console alone.
#pragma once

#include "console/quantities.h"
#include "units/units_parts.h"
#include "record/record.h"
#include <app/app.h>
