// Whether this processor runs AVX2, asked of the processor once.
#pragma once

bool CpuHasAvx2();
