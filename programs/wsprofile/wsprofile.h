// wsprofile: what its method (wsprofile.cpp) and its picture (wsprofile_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include <string_view>

#include "console/console.h"

namespace programs {

namespace wsprofile_series {

// The profile table of each set (DISTANCE from the control section, as
// printed, and STATION from the channel's upstream end, as drawn); the
// depths and direction of each set as printed above its table; the two
// bisections, pass by pass (the tested depth and the function there: the
// report shows only their ends).
inline constexpr console::Column kProfileColumns[] = {
    {"DISTANCE", "m or ft"}, {"DEPTH", "m or ft"}, {"ENERGY", "m or ft"}, {"F+M", "N or lb"}, {"STATION", "m or ft"}};
inline constexpr console::Column kControlColumns[] = {
    {"YN", "m or ft"}, {"YC", "m or ft"}, {"YD", "m or ft"}, {"SG"}, {"DY", "m or ft"}};
inline constexpr console::Column kCriticalColumns[] = {{"I"}, {"YC", "m or ft"}, {"FY"}};
inline constexpr console::Column kNormalColumns[] = {{"I"}, {"YN", "m or ft"}, {"FY"}};
inline constexpr console::Series kSeries[] = {
    {"profile", "computed depths", kProfileColumns},
    {"control", "normal, critical and control depth, direction (SG -1: upstream) and depth step", kControlColumns},
    {"critical", "depths tested for the critical depth", kCriticalColumns},
    {"normal", "depths tested for the normal depth", kNormalColumns},
};

}  // namespace wsprofile_series

// The type of a gradually varied profile, as engineers name it, from the
// normal depth YN, the critical depth YC, the bed slope S0 and the depth YD
// the profile starts from, as the run stored them: the slope's letter (M
// mild, S steep, C critical, H horizontal, A adverse) and the zone YD lies
// in (1 above both depths, 2 between them, 3 below both). A depth equal to
// YN or YC counts in the zone the program computes it in (YD = YC on a mild
// slope: M2, on a steep one: S2); a critical slope is "C" whatever YD.
std::string_view profile_type(float yn, float yc, float s0, float yd);

// The method of wsprofile: its layout, built-in data, procedure, key results and series.
extern const console::Method wsprofile_method;

}  // namespace programs
