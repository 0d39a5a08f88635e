#include "console/splash.h"

// The title animation is not drawn yet.
void draw_splash() {}
