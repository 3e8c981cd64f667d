#pragma once
// The landscape in the icon's opening, shared by the 32 pixel image and the
// shapes of the larger sizes. Each draws in the 32 x 32 image's units, inside
// its opening (8, 8)-(24, 22), with no pen; the sun's glow, the mountain's
// snow and the spruce are each size's own, set between these steps.
class QPainter;

// The sky, dark blue at the top and pale towards the horizon.
void DrawIconSky(QPainter& painter);
// The sun's disc, high on the left.
void DrawIconSun(QPainter& painter);
// The mountain behind the hills, on the right.
void DrawIconMountain(QPainter& painter);
// The far hill on the left and the meadow in front.
void DrawIconHillAndMeadow(QPainter& painter);
