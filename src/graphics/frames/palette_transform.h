// Up to 16 timed palette transforms, each blending one live colour map from
// its colours at the start to the colours of target colour-map data.
#pragma once

#include "core/runtime/timing.h"
#include "graphics/frames/color_map.h"

constexpr int MAX_PALETTE_TRANSFORMS = 16;

void InitPaletteTransforms(void);
void UninitPaletteTransforms(void);
// The end tick of the new transform, or 0.
TimeCount XFormPLUT(ColorMapData data, int duration);
// True when at least one transform was advanced or finished.
bool XFormColorMap_step(void);
// Caller holds the transform lock.
void FinishPaletteTransform(int slot);
void FinishFadesAndTransforms(void);
// The highest used slot, -1 when none (for tests).
int PaletteTransformHighestSlot(void);
