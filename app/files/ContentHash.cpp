// ContentHash: the hash that tells one file's contents from another's.
#include "ContentHash.h"

namespace tavrinol {

ContentHash::ContentHash() : hash_(QCryptographicHash::Blake2b_256) {}

QByteArray ContentHash::of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

} // namespace tavrinol
