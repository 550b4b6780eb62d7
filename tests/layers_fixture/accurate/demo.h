// A fixture of the layering's check: an accurate answer, which includes only its own folder.
#pragma once

#include "accurate/accurate.h"
#include "console/console.h"
