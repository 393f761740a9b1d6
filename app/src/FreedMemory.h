// Handing freed memory back to the system between screens.
#pragma once

#include <malloc.h>

// malloc keeps what is freed for reuse and gives back on its own only what
// lies at the top of the heap. A screen's frames (the software renderer bins
// a frame's drawing in blocks it frees afterwards) and its start (pictures
// decoded, textures made and dropped) free tens of megabytes below blocks
// still in use: once a new screen's first frame is presented, once in
// several seconds, every free page goes back. Not before that frame: a
// screen's first frame bins several times what the next ones do (every
// text it draws is new), and the renderer frees those blocks only then.
inline void ReturnFreedMemory()
{
    malloc_trim(0);
}
