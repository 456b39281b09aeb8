// ContentHash: the hash that tells one file's contents from another's.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

namespace tavrinol {

/// A file's contents are known by this hash wherever they are compared: the disk watch of an
/// open note and the recovery journal's check that the file under it is still the one it was
/// written over. BLAKE2b-256 is as collision-resistant as SHA-256 but about five times faster
/// here, and every opened note is hashed whole. The recovery journal stores it, so it stays
/// the same from one build to the next.
///
/// Also taken piece by piece, for bytes that are never held in one buffer: add() each piece in
/// order, then result(). One object is used by one thread at a time; of() is safe on any thread.
class ContentHash {
public:
    ContentHash();

    static QByteArray of(const QByteArray &bytes);

    /// Adds the next piece of the contents.
    void add(QByteArrayView bytes) { hash_.addData(bytes); }
    /// Forgets every piece added, for contents that start again.
    void reset() { hash_.reset(); }
    /// The hash of the pieces added so far, as of() gives it for them joined.
    QByteArray result() const { return hash_.result(); }

private:
    QCryptographicHash hash_;
};

} // namespace tavrinol
