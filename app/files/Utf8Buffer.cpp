// Utf8Buffer: the bytes of a file built from UTF-16 text a few thousand units at a time.
#include "Utf8Buffer.h"

#include "Utf8Encoder.h"

#include <algorithm>

namespace tavrinol {

Utf8Buffer::Utf8Buffer(qsizetype most) : bytes_(std::max<qsizetype>(most, 0), Qt::Uninitialized)
{
    units.reserve(flushUnits + 1024);
}

Utf8Buffer::Utf8Buffer(QByteArray &&reuse, qsizetype most) : bytes_(std::move(reuse))
{
    most = std::max<qsizetype>(most, 0);
    // Growing within the capacity keeps the memory; a shared array would be copied first. New
    // memory is taken with room to spare, so that a note that grew a little since fits again:
    // the pages never written cost nothing.
    if (bytes_.isDetached() && bytes_.capacity() >= most)
        bytes_.resize(std::max(most, bytes_.capacity()));
    else
        bytes_ = QByteArray(most + most / 4, Qt::Uninitialized);
    units.reserve(flushUnits + 1024);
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
