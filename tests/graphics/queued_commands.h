// Reads what the drawing code queued for the screen: pops every published
// command out of the draw-command queue, in order.
#pragma once

#include <vector>

#include "core/runtime/memory.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/draw_command.h"

namespace gfxtest {

class QueuedCommands {
public:
    QueuedCommands() { KMX_DCQ_Init(); }
    ~QueuedCommands()
    {
        clear();
        KMX_DCQ_Uninit();
    }

    // Every command published so far, popped from the queue and kept here.
    const std::vector<DrawCommand>& commands()
    {
        DrawCommand c;
        while (KMX_DCQ_Pop(&c))
            kept_.push_back(c);
        return kept_;
    }

    // Forgets them, releasing the colour-map references they hold and
    // carrying out the deletions.
    void clear()
    {
        commands();
        for (const DrawCommand& c : kept_) {
            if (c.kind == DCQ_IMAGE)
                ReleaseColorMap(c.image.colorMap);
            else if (c.kind == DCQ_DELETEIMAGE)
                KMX_DrawImage_Delete(c.deleteImage);
            else if (c.kind == DCQ_DELETEDATA)
                HFree(c.deleteData);
        }
        kept_.clear();
    }

private:
    std::vector<DrawCommand> kept_;
};

}  // namespace gfxtest
