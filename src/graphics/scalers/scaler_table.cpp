// The scaler set the video driver's scaled back end calls.
#include "graphics/scalers/scale_tables.h"
#include "graphics/scalers/scaler.h"
#include "graphics/video/scaler_table.h"

KMX_ScalerTable KMX_Scalers = {Scale_BuildYuvTables, Scale_PrepPlatform};
