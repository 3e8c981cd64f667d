#pragma once
// The icon's colours, one set for every size: the pixel-set 16 and 32 pixel
// images and the shapes drawn at the others.
#include <QColor>

inline constexpr QColor kShadow(40, 16, 22);
inline constexpr QColor kBoardEdge(84, 28, 40);
inline constexpr QColor kBoard(140, 52, 67);
inline constexpr QColor kBoardLight(168, 78, 92);
inline constexpr QColor kBoardShade(110, 38, 51);
// The bevel shows the board's pale core. Lit from the top left, the lower
// and right cuts catch the light; the mitred cuts of the larger sizes tell
// the left from the top and the right from the bottom.
inline constexpr QColor kBevelTop(222, 208, 178);
inline constexpr QColor kBevelLeft(204, 188, 156);
inline constexpr QColor kBevelBottom(252, 247, 234);
inline constexpr QColor kBevelRight(238, 229, 207);
inline constexpr QColor kSkyHigh(70, 128, 204);
inline constexpr QColor kSkyLow(200, 222, 240);
inline constexpr QColor kSun(255, 212, 72);
inline constexpr QColor kSunGlow(255, 236, 160);
inline constexpr QColor kMountain(112, 122, 180);
inline constexpr QColor kSnow(236, 240, 250);
inline constexpr QColor kFarHill(86, 140, 96);
inline constexpr QColor kMeadow(96, 160, 68);
inline constexpr QColor kMeadowShade(64, 122, 48);
inline constexpr QColor kSpruce(30, 78, 46);
inline constexpr QColor kTrunk(72, 50, 36);
