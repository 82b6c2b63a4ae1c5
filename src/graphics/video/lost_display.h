// The X server going away under a running program (closed, killed, the
// session ended). Xlib reports the broken connection by ending the process
// with exit(); the exit handlers then shut SDL's X11 video down through that
// same broken connection, and Xlib loops in it for ever at full speed. The
// program instead says what happened and ends at once, without them.
#pragma once

// Installs that behaviour when SDL's video driver is x11 (once the video is
// up); does nothing on any other driver.
void KMX_EndAtOnceOnLostDisplay(void);
