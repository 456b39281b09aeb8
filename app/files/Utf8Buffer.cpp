// Utf8Buffer: the bytes of a file built from UTF-16 text a few thousand units at a time.
#include "Utf8Buffer.h"

#include "Utf8Encoder.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace tavrinol {

Utf8Buffer::Utf8Buffer(qsizetype most) : bytes_(std::max<qsizetype>(most, 0), Qt::Uninitialized)
{
    units.reserve(flushUnits + 1024);
    adviseHugePages();
}

void Utf8Buffer::adviseHugePages()
{
    // A large buffer is first touched a page at a time as it is written; in pages of 2 MB the
    // system sets it up in a few hundred times fewer faults. Only a hint: it may say no.
    constexpr std::uintptr_t huge = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes_.data());
    const std::uintptr_t first = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (start + std::uintptr_t(bytes_.size())) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

void Utf8Buffer::take()
{
    // Three bytes a unit at most: the exact size is counted only near the buffer's end.
    const qsizetype room = bytes_.size() - used_;
    if (room < qsizetype(3 * units.size())) {
        const qsizetype needed = Utf8Encoder::bound(units);
        if (needed > room)
            grow(needed);
    }
    used_ = Utf8Encoder::append(bytes_.data() + used_, units) - bytes_.constData();
    units.clear();
}

void Utf8Buffer::grow(qsizetype more)
{
    bytes_.resize(std::max(used_ + more, bytes_.size() + bytes_.size() / 2));
}

QByteArray Utf8Buffer::finish()
{
    take();
    bytes_.truncate(used_);
    return std::move(bytes_);
}

} // namespace tavrinol
