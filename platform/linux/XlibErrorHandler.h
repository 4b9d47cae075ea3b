#pragma once
#include <X11/Xlib.h>

// Xlib keeps one error handler per process. Ours swallows every error on the platform's own
// displays, so that a parent window the host already destroyed never ends the host; errors
// on the host's own displays go on to the handler the host had installed.

// Marks the display as ours and installs the handler; returns the handler it replaced.
XErrorHandler XlibErrorHandlerInstall(Display* display);
// The display is closed: its errors are no longer ours to swallow.
void XlibErrorHandlerForget(Display* display);
