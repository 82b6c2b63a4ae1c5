// Animation description files: one frame per line, "image transparent
// colour-map hot-x hot-y", the images relative to the description's
// directory. A description that is itself a zip archive holds a member of
// its own name plus the images.
#pragma once

#include <cstdint>

struct Drawable;
struct qio_Stream;

// Reads the description from the stream (length bytes from its position)
// and loads its images. The path of the file comes from the current resource
// path. Null, after logging, when no frame loads. The stream stays open.
Drawable* _GetCelData(qio_Stream* stream, uint32_t length);
