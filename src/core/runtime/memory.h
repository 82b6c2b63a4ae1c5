// Allocation that ends the program when memory runs out.
#pragma once

#include <cstddef>

bool MemInit(void);
bool MemUninit(void);

void* HMalloc(size_t size);
void* HCalloc(size_t size);
void* HRealloc(void* p, size_t size);
void HFree(void* p);
