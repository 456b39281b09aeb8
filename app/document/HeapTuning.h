// HeapTuning: how the process's allocator treats the large blocks an open note takes.
#pragma once

namespace tavrinol {

/// Large blocks (a note's text, Qt's buffers for it, the pieces of a load) are each mapped and
/// given back whole when freed. glibc would otherwise raise its mapping threshold to the size of
/// the largest block freed so far, so once an opened note's decoded text is freed, blocks nearly
/// as large come from the heap, where the holes they leave stay resident: about 10 MiB more for
/// a 10 MiB note.
class HeapTuning {
public:
    /// Call it first in main(), before any thread starts.
    static void mapLargeBlocks();
};

} // namespace tavrinol
