// The animated title that opens the run.
#pragma once

void draw_splash();
