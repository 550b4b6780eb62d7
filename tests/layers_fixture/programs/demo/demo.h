// A fixture of the layering's check: what a program's method and shown part share.
#pragma once

#include "console/console.h"
#include "record/record.h"
#include "app/app.h"
#include "units/units.h"
