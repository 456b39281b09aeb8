// Utf8Buffer: the bytes of a file built from UTF-16 text a few thousand units at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <utility>

namespace tavrinol {

/// Collects a file's text in a small UTF-16 buffer the caller appends to, and encodes it into
/// one byte buffer (Utf8Encoder) whenever the caller asks, so that a large note is never held
/// whole as UTF-16 beside its bytes and no line costs an allocation. The bytes are those
/// QString::toUtf8() gives for the whole text, provided the text is taken at line ends (no
/// surrogate pair is split).
class Utf8Buffer {
public:
    /// A buffer that takes room for \a most bytes at once, so that it never has to grow (which
    /// would hold two copies of the file at once) unless more come: the system gives memory only
    /// to the pages written, so a generous estimate costs nothing.
    explicit Utf8Buffer(qsizetype most);
    /// The same, written into the memory of \a reuse (its bytes are overwritten), which is taken
    /// to room for \a most bytes only where it has less: memory a buffer wrote before costs no
    /// page faults to write again.
    Utf8Buffer(QByteArray &&reuse, qsizetype most);

    /// The UTF-16 units waiting to be encoded; append to it.
    std::u16string units;
    /// Encodes the waiting units when there are at least a few thousand of them.
    void takeWhenFull()
    {
        if (units.size() >= flushUnits)
            take();
    }
    /// Encodes the waiting units now.
    void take();
    /// Room for \a most bytes at the end, the waiting units taken first, for a caller that
    /// writes bytes of its own there; then wrote() says where they end.
    char *room(qsizetype most)
    {
        if (!units.empty())
            take();
        if (bytes_.size() - used_ < most)
            grow(most);
        return bytes_.data() + used_;
    }
    /// The bytes written at room() end at \a end.
    void wrote(const char *end) { used_ = end - bytes_.constData(); }
    /// All the bytes, the waiting units taken first.
    QByteArray finish();
    /// The bytes written so far, the waiting units taken first; valid until more are written
    /// or the memory is released.
    QByteArrayView written()
    {
        take();
        return QByteArrayView(bytes_.constData(), used_);
    }
    /// Gives up the buffer's memory, for a later Utf8Buffer, with what written() gave still in
    /// it (and valid while the array returned lives unchanged).
    QByteArray release() { return std::move(bytes_); }

private:
    void grow(qsizetype more);

    static constexpr std::size_t flushUnits = 32 * 1024;
    QByteArray bytes_;
    qsizetype used_ = 0;
};

} // namespace tavrinol
