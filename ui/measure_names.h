#pragma once
// The names of the three cutting measures, as the window labels them (with a
// colon) and as the cutting sheet heads them.
inline constexpr char kTopMeasureName[] = "Top";
inline constexpr char kBottomMeasureName[] = "Bund";
inline constexpr char kSideMeasureName[] = "Sider";
