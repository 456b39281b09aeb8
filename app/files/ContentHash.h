// ContentHash: the hash that tells one file's contents from another's while the program runs.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace tavrinol {

/// A file's contents are known by this hash wherever the program compares them: the disk watch
/// of an open note, with what was read or saved, and the recovery copy's check that the file is
/// still the one its journal was begun over. XXH3-128: every opened and every saved note is
/// hashed whole, at about 20 GB/s here (a cryptographic hash took 15 ms for 10 MB), and a change
/// that keeps it happens by chance one time in 2^128. It is never stored: the recovery store
/// writes a BLAKE2b-256 of the files it names, as it always has.
///
/// Also taken piece by piece, for bytes that are never held in one buffer: add() each piece in
/// order, then result(). One object is used by one thread at a time; of() is safe on any thread.
class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash &) = delete;
    ContentHash &operator=(const ContentHash &) = delete;

    /// The hash of \a bytes (16 bytes).
    static QByteArray of(QByteArrayView bytes);

    /// Adds the next piece of the contents.
    void add(QByteArrayView bytes);
    /// Forgets every piece added, for contents that start again.
    void reset();
    /// The hash of the pieces added so far, as of() gives it for them joined.
    QByteArray result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tavrinol
