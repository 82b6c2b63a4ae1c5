/*
 * Selects the space window's context, if there is one, before giving it the screen as foreground
 * frame.
 */
#include "game/kernel/screen_frame_standin.h"

#include "game/kernel/kernel_content.h"
#include "graphics/frames/context.h"

void SetSpaceWindowContext(void)
{
    if (SpaceContext) {
        SetGraphicsContext(SpaceContext);
        SetForegroundFrame(ScreenFrame);
    }
}

void DrawBorderPiece(int) {}
