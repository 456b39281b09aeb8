// ContentHash: the hash that tells one file's contents from another's.
#include "ContentHash.h"

#include <QCryptographicHash>

namespace tavrinol {

QByteArray ContentHash::of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

} // namespace tavrinol
