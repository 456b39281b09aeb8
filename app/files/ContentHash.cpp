// ContentHash: the hash that tells one file's contents from another's while the program runs.
#include "ContentHash.h"

#include <xxhash.h>

#include <new>

namespace tavrinol {

namespace {

QByteArray bytesOf(const XXH128_hash_t &hash)
{
    // The canonical (big-endian) form, the same on every machine.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
}

} // namespace

struct ContentHash::State {
    XXH3_state_t *state = XXH3_createState();
    ~State() { XXH3_freeState(state); }
};

ContentHash::ContentHash() : state_(std::make_unique<State>())
{
    if (!state_->state)
        throw std::bad_alloc();
    XXH3_128bits_reset(state_->state);
}

ContentHash::~ContentHash() = default;

QByteArray ContentHash::of(QByteArrayView bytes)
{
    return bytesOf(XXH3_128bits(bytes.data(), std::size_t(bytes.size())));
}

void ContentHash::add(QByteArrayView bytes)
{
    XXH3_128bits_update(state_->state, bytes.data(), std::size_t(bytes.size()));
}

void ContentHash::reset()
{
    XXH3_128bits_reset(state_->state);
}

QByteArray ContentHash::result() const
{
    return bytesOf(XXH3_128bits_digest(state_->state));
}

} // namespace tavrinol
