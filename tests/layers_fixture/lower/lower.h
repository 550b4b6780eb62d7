// A fixture of the layering's check: a header that includes its own folder alone.
#pragma once

#include <vector>

#include "lower/lower_parts.h"
