// A fixture of the layering's check: a source that reaches a folder above its own.
#include "lower/lower.h"
  #  include "upper/upper.h"
