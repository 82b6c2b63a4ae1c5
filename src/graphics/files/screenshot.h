// Screenshots: the main screen written as a PNG file into the screenshot
// directory. Main thread only.
#pragma once

#include <SDL.h>

// Writes the screen as it stands, at the size it is shown in the renderer's
// output, into a PNG file at the native path; true when the file was
// written.
bool KMX_CaptureScreenshot(const char* path);
// The size in output pixels of the area the screen is shown in (the output
// without the bars a logical size leaves); false (0 x 0) without a renderer.
bool KMX_ScreenshotSize(SDL_Renderer* renderer, int* width, int* height);
// The same from a given screen surface, scaled to width x height (0 keeps
// the surface's size).
bool KMX_CaptureSurfaceScreenshot(SDL_Surface* screen, int width, int height, const char* path);
// The screenshot command: a file named by the time and version in the
// screenshot directory. Returns 0 (negative only when the name cannot be
// formatted).
int KMX_SaveScreenshot(void);
// The file name the command uses for the local time and resolution factor.
int KMX_FormatScreenshotName(char* buffer, size_t size, const char* dir, const struct tm* time, int resolutionFactor);
