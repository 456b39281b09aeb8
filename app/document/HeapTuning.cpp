// HeapTuning: a fixed mapping threshold for glibc's malloc.
#include "HeapTuning.h"

#include <malloc.h>

namespace tavrinol {

void HeapTuning::mapLargeBlocks()
{
    // glibc's default, made fixed: setting it turns the adjustment off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace tavrinol
