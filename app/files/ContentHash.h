// ContentHash: the hash that tells one file's contents from another's.
#pragma once

#include <QByteArray>

namespace tavrinol {

/// A file's contents are known by this hash wherever they are compared: the disk watch of an
/// open note and the recovery journal's check that the file under it is still the one it was
/// written over. BLAKE2b-256 is as collision-resistant as SHA-256 but about five times faster
/// here, and every opened note is hashed whole. Safe on any thread.
struct ContentHash {
    static QByteArray of(const QByteArray &bytes);
};

} // namespace tavrinol
