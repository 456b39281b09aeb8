// OpusFileEncoder: 16-bit mono samples into a new Ogg Opus file, written so that a crash keeps
// all but the last fraction of a second.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct OggOpusEnc;

namespace tavrinol {

/// Encodes 48 kHz mono samples with libopusenc (about 32 kbit/s, speech) and writes the pages
/// straight to the file descriptor as they are made: Ogg pages at most 100 ms apart, no buffer of
/// our own, so a killed process leaves a file that plays up to its last page. Not thread-safe.
class OpusFileEncoder {
public:
    static constexpr int sampleRate = 48000;

    /// A new file at \a path with the Opus header already written; never replaces an existing
    /// file. Null with \a error set (a sentence for the user) when the file cannot be made.
    static std::unique_ptr<OpusFileEncoder> create(const QString &path, QString *error);
    /// Continues the Ogg Opus file at \a path: its one stream goes on after its last complete
    /// page (a page cut short by a crash is cut off first, as no player could play it), so one
    /// file holds every stretch of a meeting and players seek through all of them.
    /// samplesWritten() starts where the new sound begins. Null with \a error set when the file
    /// is not an Ogg Opus file of one stream or cannot be written.
    static std::unique_ptr<OpusFileEncoder> append(const QString &path, QString *error);
    ~OpusFileEncoder();
    OpusFileEncoder(const OpusFileEncoder &) = delete;
    OpusFileEncoder &operator=(const OpusFileEncoder &) = delete;

    /// Encodes \a count samples. False once writing failed (a full disk, a removed device): the
    /// file keeps what was written before, errorString() says why, and later calls do nothing.
    bool write(const std::int16_t *samples, std::int64_t count);
    /// Encodes what is still buffered and closes the file; false when that failed. Called by the
    /// destructor when not called before.
    bool finish();

    /// Samples in the file: those it held when appended to, and those handed to write().
    std::int64_t samplesWritten() const { return samples_; }
    QString errorString() const { return error_; }

private:
    OpusFileEncoder() = default;
    bool begin(const QString &path, std::uint32_t serial, QString *error);
    static int writePage(void *self, const unsigned char *data, std::int32_t length);
    static int closeFile(void *self);

    OggOpusEnc *encoder_ = nullptr;
    int fd_ = -1;
    int writeErrno_ = 0;
    std::int64_t samples_ = 0;
    // Samples given to this stream (not those the file held before).
    std::int64_t streamSamples_ = 0;
    // Where the last page written whole ends: a page the disk took only part of is cut back to it.
    std::int64_t pagesEnd_ = 0;
    // Where an appended stream begins in the file; -1 for a new file.
    std::int64_t beganAt_ = -1;
    // How an appended stream's pages are renumbered to continue the file's stream.
    struct Continuation {
        std::uint32_t serial;
        std::uint32_t nextSequence;
        std::int64_t granuleBase;
        std::int64_t preSkip;
    };
    std::optional<Continuation> continuation_;
    bool failed_ = false;
    QString error_;
};

} // namespace tavrinol
