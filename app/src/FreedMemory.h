// Handing freed memory back to the system between screens.
#pragma once

#include <malloc.h>

// malloc keeps what is freed for reuse and gives back on its own only what
// lies at the top of the heap. A screen's frames (the software renderer bins
// a frame's drawing in blocks it frees afterwards) and its start (pictures
// decoded, textures made and dropped) free tens of megabytes below blocks
// still in use: at a change of screens, once in several seconds, every free
// page goes back.
inline void ReturnFreedMemory()
{
    malloc_trim(0);
}
