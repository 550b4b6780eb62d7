// A fixture of the layering's check: the application, on the three parts below it.
#pragma once

#include <nlohmann/json.hpp>

#include "accurate/accurate.h"
#include "app/app_parts.h"
#include "console/console.h"
#include "record/record.h"
// #include "serve/serve.h" (a comment, not an include)
#include "serve/serve.h"
#include "units/units.h"
