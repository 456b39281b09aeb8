// OpusFileEncoder: libopusenc with callbacks that write each page to the file at once.
#include "OpusFileEncoder.h"

#include "OggOpusLength.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <opusenc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tavrinol {

namespace {

// Pages leave the muxer after at most this many samples (60 ms), and the encoder looks ahead no
// more than 20 ms: with the input's 40 ms buffer they bound what a crash can lose.
constexpr int muxingDelay = OpusFileEncoder::sampleRate * 6 / 100;
constexpr int decisionDelay = OpusFileEncoder::sampleRate / 50;
constexpr int bitRate = 32000;

QString tr(const char *text)
{
    return QCoreApplication::translate("tavrinol::OpusFileEncoder", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setLittle(unsigned char *at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, unreflected, over the page with its
// checksum field zeroed.
void setPageChecksum(unsigned char *page, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = r & 0x80000000u ? r << 1 ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    setLittle(page + 22, 0, 4);
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = crc << 8 ^ table[(crc >> 24 ^ page[i]) & 0xff];
    setLittle(page + 22, crc, 4);
}

} // namespace

std::unique_ptr<OpusFileEncoder> OpusFileEncoder::create(const QString &path, QString *error)
{
    std::unique_ptr<OpusFileEncoder> encoder(new OpusFileEncoder);
    encoder->fd_ =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (encoder->fd_ < 0) {
        *error =
            tr("The recording file “%1” could not be created: %2.").arg(path, systemError(errno));
        return nullptr;
    }
    if (!encoder->begin(path, QRandomGenerator::global()->generate(), error)) {
        ::unlink(QFile::encodeName(path).constData());
        return nullptr;
    }
    return encoder;
}

std::unique_ptr<OpusFileEncoder> OpusFileEncoder::append(const QString &path, QString *error)
{
    const std::optional<OggOpusLength> length = OggOpusLength::of(path);
    if (!length) {
        *error = tr("The recording file “%1” cannot be continued: it is not an Ogg Opus file "
                    "recorded by Tavrinol.")
                     .arg(path);
        return nullptr;
    }
    std::unique_ptr<OpusFileEncoder> encoder(new OpusFileEncoder);
    const auto cannot = [&](int code) {
        *error =
            tr("The recording file “%1” cannot be continued: %2.").arg(path, systemError(code));
        return nullptr;
    };
    encoder->fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (encoder->fd_ < 0)
        return cannot(errno);
    // The stream goes on: its last page is no longer its end, and its granule position becomes
    // what its packets decode to, where the continuation's count begins.
    const auto pageSize = static_cast<std::size_t>(length->completeBytes - length->lastPageAt);
    std::vector<unsigned char> page(pageSize);
    if (::pread(encoder->fd_, page.data(), pageSize, length->lastPageAt) !=
        static_cast<ssize_t>(pageSize))
        return cannot(errno ? errno : EIO);
    page[5] = static_cast<unsigned char>(page[5] & ~0x04);
    setLittle(page.data() + 6, static_cast<std::uint64_t>(length->decodedSamples), 8);
    setPageChecksum(page.data(), page.size());
    if (::ftruncate(encoder->fd_, length->completeBytes) != 0 ||
        ::pwrite(encoder->fd_, page.data(), pageSize, length->lastPageAt) !=
            static_cast<ssize_t>(pageSize) ||
        ::lseek(encoder->fd_, 0, SEEK_END) < 0)
        return cannot(errno ? errno : EIO);
    encoder->beganAt_ = length->completeBytes;
    encoder->pagesEnd_ = length->completeBytes;
    encoder->continuation_ =
        Continuation{length->serial, length->lastSequence + 1, length->decodedSamples, 0};
    if (!encoder->begin(path, length->serial, error))
        return nullptr;
    // The new encoder's first samples are its warm-up (its pre-skip), which a continuation
    // plays: the first sample handed over lies that much after the end of what was there.
    encoder->samples_ = length->samples + encoder->continuation_->preSkip;
    return encoder;
}

bool OpusFileEncoder::begin(const QString &path, std::uint32_t serial, QString *error)
{
    OggOpusComments *comments = ope_comments_create();
    ope_comments_add(comments, "ENCODER", "Tavrinol");
    const OpusEncCallbacks callbacks{&OpusFileEncoder::writePage, &OpusFileEncoder::closeFile};
    int status = OPE_OK;
    encoder_ = ope_encoder_create_callbacks(&callbacks, this, comments, sampleRate, 1, 0, &status);
    ope_comments_destroy(comments);
    if (!encoder_) {
        *error = tr("The recording could not be started: %1.")
                     .arg(QString::fromUtf8(ope_strerror(status)));
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    ope_encoder_ctl(encoder_, OPE_SET_SERIALNO(static_cast<opus_int32>(serial)));
    ope_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitRate));
    ope_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    ope_encoder_ctl(encoder_, OPE_SET_MUXING_DELAY(muxingDelay));
    ope_encoder_ctl(encoder_, OPE_SET_DECISION_DELAY(decisionDelay));
    // The header on disk at once: a crash in the first second still leaves a valid file.
    if (ope_encoder_flush_header(encoder_) != OPE_OK || failed_) {
        *error = tr("The recording file “%1” could not be written: %2.")
                     .arg(path, systemError(writeErrno_));
        return false;
    }
    return true;
}

OpusFileEncoder::~OpusFileEncoder()
{
    finish();
}

bool OpusFileEncoder::write(const std::int16_t *samples, std::int64_t count)
{
    if (failed_ || !encoder_)
        return false;
    samples_ += count;
    streamSamples_ += count;
    if (ope_encoder_write(encoder_, samples, static_cast<int>(count)) != OPE_OK || failed_) {
        failed_ = true;
        error_ = tr("The recording stopped because its file could not be written: %1.")
                     .arg(systemError(writeErrno_ ? writeErrno_ : EIO));
        return false;
    }
    return true;
}

bool OpusFileEncoder::finish()
{
    if (!encoder_) {
        if (fd_ >= 0)
            closeFile(this);
        return !failed_;
    }
    // libopusenc 0.2.1 sometimes fails an assertion and aborts when it drains a stream that was
    // given no samples; there is nothing to drain then, and the header alone is a valid file.
    if (!failed_ && streamSamples_ > 0 && ope_encoder_drain(encoder_) != OPE_OK) {
        failed_ = true;
        error_ = tr("The end of the recording could not be written: %1.")
                     .arg(systemError(writeErrno_ ? writeErrno_ : EIO));
    }
    // A stream appended to a file that got no sound is taken back off: the file ends as it was.
    if (beganAt_ >= 0 && streamSamples_ == 0 && fd_ >= 0 && ::ftruncate(fd_, beganAt_) != 0 &&
        !failed_) {
        failed_ = true;
        error_ = tr("The end of the recording could not be written: %1.").arg(systemError(errno));
    }
    ope_encoder_destroy(encoder_); // closes the file through closeFile()
    encoder_ = nullptr;
    if (fd_ >= 0)
        closeFile(this);
    return !failed_;
}

int OpusFileEncoder::writePage(void *self, const unsigned char *data, std::int32_t length)
{
    auto *encoder = static_cast<OpusFileEncoder *>(self);
    std::vector<unsigned char> continued;
    if (encoder->continuation_ && length >= 27) {
        // A page of the continuing stream: its own headers are left out, and its pages carry on
        // the file's serial number, page count and granule position.
        Continuation &continuation = *encoder->continuation_;
        const unsigned char *body = data + 27 + data[26];
        const std::int32_t bodyLength = length - static_cast<std::int32_t>(body - data);
        if (bodyLength >= 8 && std::memcmp(body, "OpusHead", 8) == 0) {
            if (bodyLength >= 12)
                continuation.preSkip = body[10] | body[11] << 8;
            return 0;
        }
        if (bodyLength >= 8 && std::memcmp(body, "OpusTags", 8) == 0)
            return 0;
        continued.assign(data, data + length);
        continued[5] = static_cast<unsigned char>(continued[5] & ~0x02);
        setLittle(continued.data() + 14, continuation.serial, 4);
        setLittle(continued.data() + 18, continuation.nextSequence++, 4);
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | continued[static_cast<std::size_t>(6 + i)];
        if (granule != ~std::uint64_t(0))
            setLittle(continued.data() + 6,
                      granule + static_cast<std::uint64_t>(continuation.granuleBase), 8);
        setPageChecksum(continued.data(), continued.size());
        data = continued.data();
    }
    const std::int32_t pageLength = length;
    while (length > 0) {
        const ssize_t written = ::write(encoder->fd_, data, static_cast<std::size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            encoder->writeErrno_ = written < 0 ? errno : ENOSPC;
            encoder->failed_ = true;
            // A full disk or a file-size limit takes part of a page: without the part, the file
            // ends with its last whole page, as a player and a later append expect.
            if (length < pageLength && ::ftruncate(encoder->fd_, encoder->pagesEnd_) != 0) {
                // Left as it is then: a player skips the part and an append cuts it off.
            }
            return 1;
        }
        data += written;
        length -= static_cast<std::int32_t>(written);
    }
    encoder->pagesEnd_ += pageLength;
    return 0;
}

int OpusFileEncoder::closeFile(void *self)
{
    auto *encoder = static_cast<OpusFileEncoder *>(self);
    if (encoder->fd_ < 0)
        return 0;
    const int status = ::close(encoder->fd_);
    encoder->fd_ = -1;
    return status == 0 ? 0 : 1;
}

} // namespace tavrinol
