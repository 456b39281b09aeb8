// OpusFileEncoder: libopusenc with callbacks that write each page to the file at once.
#include "OpusFileEncoder.h"

#include <QCoreApplication>
#include <QFile>

#include <opusenc.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavrinol {

namespace {

// Pages leave the muxer after at most this many samples (100 ms), and the encoder looks ahead no
// more than 20 ms: together they bound what a crash can lose.
constexpr int muxingDelay = OpusFileEncoder::sampleRate / 10;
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

    OggOpusComments *comments = ope_comments_create();
    ope_comments_add(comments, "ENCODER", "Tavrinol");
    const OpusEncCallbacks callbacks{&OpusFileEncoder::writePage, &OpusFileEncoder::closeFile};
    int status = OPE_OK;
    encoder->encoder_ = ope_encoder_create_callbacks(&callbacks, encoder.get(), comments,
                                                     sampleRate, 1, 0, &status);
    ope_comments_destroy(comments);
    if (!encoder->encoder_) {
        *error = tr("The recording could not be started: %1.")
                     .arg(QString::fromUtf8(ope_strerror(status)));
        ::close(encoder->fd_);
        ::unlink(QFile::encodeName(path).constData());
        encoder->fd_ = -1;
        return nullptr;
    }
    ope_encoder_ctl(encoder->encoder_, OPUS_SET_BITRATE(bitRate));
    ope_encoder_ctl(encoder->encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    ope_encoder_ctl(encoder->encoder_, OPE_SET_MUXING_DELAY(muxingDelay));
    ope_encoder_ctl(encoder->encoder_, OPE_SET_DECISION_DELAY(decisionDelay));
    // The header on disk at once: a crash in the first second still leaves a valid file.
    if (ope_encoder_flush_header(encoder->encoder_) != OPE_OK || encoder->failed_) {
        *error = tr("The recording file “%1” could not be written: %2.")
                     .arg(path, systemError(encoder->writeErrno_));
        return nullptr;
    }
    return encoder;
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
    if (!failed_ && samples_ > 0 && ope_encoder_drain(encoder_) != OPE_OK) {
        failed_ = true;
        error_ = tr("The end of the recording could not be written: %1.")
                     .arg(systemError(writeErrno_ ? writeErrno_ : EIO));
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
    while (length > 0) {
        const ssize_t written = ::write(encoder->fd_, data, static_cast<std::size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            encoder->writeErrno_ = written < 0 ? errno : ENOSPC;
            encoder->failed_ = true;
            return 1;
        }
        data += written;
        length -= static_cast<std::int32_t>(written);
    }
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
