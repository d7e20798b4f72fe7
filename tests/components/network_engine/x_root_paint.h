// Fills the X server's root window with one colour, so a test can change what the screen
// shows; kept apart because Xlib's macros clash with other headers.
#pragma once

/// rgb: 0xRRGGBB. False when no display opens.
bool x_paint_root(unsigned long rgb);
