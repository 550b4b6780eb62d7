// A fixture of the layering's check: the recording, on the run-time alone.
// The index of [begin, end) is the list's;
#pragma once

#include "console/console.h"
#include "record/record_parts.h"
#include "accurate/accurate.h"
