// The game thread, started by the main thread through a deferred spawn
// request under the name "Kelvast2Main".
#pragma once

int Kelvast2Main(void* data);
