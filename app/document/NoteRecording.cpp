// NoteRecording: chooses the recording's file, binds it to the note and moves it at the first save.
#include "NoteRecording.h"

#include "AudioRecorder.h"
#include "NoteSession.h"

#include "tavrinol/TimerEngine.h"
#include "tavrinol/editor/NoteEditorController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio> // renameat2
#include <cstring>
#include <fcntl.h>

namespace tavrinol {

namespace {

// A base name the header can carry unchanged: one line, no surrounding white space (the reader
// trims values).
bool fitsHeader(const QString &name)
{
    return !name.isEmpty() && name.trimmed() == name && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

// Takes the note's file name up to its last dot: "/n/meeting.notes.md" gives "meeting.notes". A
// base that fitsHeader() turns down, such as the empty one of ".md", becomes "Recording", so the
// name can stand in one header line.
QString recordingName(const QString &notePath)
{
    const QString base = QFileInfo(notePath).completeBaseName();
    if (notePath.isEmpty())
        return NoteRecording::tr("Untitled");
    return fitsHeader(base) ? base : NoteRecording::tr("Recording");
}

// Renames \a from to \a to unless \a to exists; errno is set on failure.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    // RENAME_NOREPLACE makes the test and the rename one step: a file that appears after
    // freePath() has looked gives EEXIST and is not overwritten.
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace

NoteRecording::NoteRecording(NoteSession &session, std::function<QString()> notePath,
                             QObject *parent)
    : QObject(parent), session_(session), notePath_(std::move(notePath)),
      recorder_(new AudioRecorder({}, this))
{
    connect(recorder_, &AudioRecorder::segmentsChanged, this, &NoteRecording::updateSegments);
    connect(recorder_, &AudioRecorder::interrupted, this, &NoteRecording::interrupted);
    connect(recorder_, &AudioRecorder::stateChanged, this, [this] {
        // The countdown starts with the first sound, not with the button: lines written while
        // the input opens are not placed in sound that is not there.
        if (timerWaits_ && recorder_->isRecording() && !recorder_->isWaitingForSound()) {
            timerWaits_ = false;
            TimerEngine &timer = session_.timer();
            if (timer.phase() == TimerEngine::Phase::idle)
                timer.start();
        }
        if (recorder_->isRecording())
            emit recordingChanged(true);
    });
    connect(recorder_, &AudioRecorder::failed, this, [this](const QString &message) {
        error_ = message;
        emit recordingChanged(false);
        emit failed(message);
    });
}

NoteRecording::~NoteRecording()
{
    // Runs while session_ and the other members still live, so a segment signal sent during the
    // stop can be handled. The recorder, a child object, is deleted later by the QObject base.
    recorder_->stop();
}

QString NoteRecording::recordingsFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/tavrinol/recordings");
}

QString NoteRecording::freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".opus"));
    // exists() follows links and answers no for a dangling one, hence the second test. With
    // "meeting.opus" and "meeting 2.opus" taken, n goes from 2 to 3 and "meeting 3.opus" is
    // returned.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.opus").arg(name).arg(n));
    return path;
}

QString NoteRecording::resolvedPath(const RecordingTimeline &recording, const QString &notePath)
{
    const QString file = QString::fromStdU16String(recording.file);
    // Both results are cleaned because placeFor() compares the file's folder with
    // recordingsFolder() as text.
    if (QDir::isAbsolutePath(file))
        return QDir::cleanPath(file);
    if (notePath.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(notePath).absoluteDir().filePath(file));
}

bool NoteRecording::isRecording() const
{
    return recorder_->isRecording();
}

double NoteRecording::recordedSeconds() const
{
    return recorder_->recordedSeconds();
}

bool NoteRecording::isPaused() const
{
    return recorder_->isPaused();
}

bool NoteRecording::start()
{
    if (isRecording())
        return true;
    error_.clear();
    const std::optional<RecordingTimeline> &bound = session_.recording();
    const QString boundPath = boundFile();
    if (bound && !boundPath.isEmpty() && QFileInfo::exists(boundPath)) {
        if (startInto(boundPath, true))
            return true;
        // Not ours to continue (another program's file, or one that cannot be written): a new
        // file, and the earlier segments keep naming theirs.
    }
    return startInto(QString(), false);
}

bool NoteRecording::startAnew()
{
    if (isRecording() && !stop())
        return false;
    session_.setRecording(std::nullopt);
    emit bindingChanged();
    return startInto(QString(), false);
}

bool NoteRecording::startInRecordingsFolder()
{
    if (isRecording())
        return true;
    return startInto(QString(), false, true);
}

bool NoteRecording::startInto(const QString &appendTo, bool append, bool inRecordingsFolder)
{
    const QString notePath = notePath_();
    const bool beside = !notePath.isEmpty() && !inRecordingsFolder;
    besideNoteRefused_ = false;
    QString path = appendTo;
    if (!append) {
        const QString folder = beside ? QFileInfo(notePath).absolutePath() : recordingsFolder();
        if (!QDir().mkpath(folder)) {
            error_ = tr("The folder “%1” for the recording could not be made.")
                         .arg(QDir::toNativeSeparators(folder));
            besideNoteRefused_ = beside;
            return false;
        }
        path = freePath(folder, recordingName(notePath));
    }
    if (!recorder_->start(path, append ? AudioRecorder::Mode::append : AudioRecorder::Mode::newFile,
                          inputId)) {
        error_ = recorder_->errorString();
        besideNoteRefused_ = beside && !append && recorder_->fileFailed();
        return false;
    }
    std::optional<RecordingTimeline> binding = session_.recording();
    if (append) {
        earlier_ = binding->segments;
    } else {
        // The earlier file's segments name it, now that the binding names the new one.
        earlier_ = binding ? binding->segments : std::vector<RecordingSegment>();
        for (RecordingSegment &segment : earlier_)
            segment.file = binding->fileOf(segment);
        binding = RecordingTimeline();
        binding->file = (beside ? QFileInfo(path).fileName() : path).toStdU16String();
        binding->segments = earlier_;
    }
    error_.clear();
    session_.setRecording(std::move(binding));

    timerWaits_ = session_.editor().stampMode() == StampMode::countdown &&
                  session_.timer().phase() == TimerEngine::Phase::idle;
    emit bindingChanged();
    emit recordingChanged(true);
    return true;
}

void NoteRecording::pause()
{
    recorder_->pause();
}

bool NoteRecording::resume()
{
    if (recorder_->resume())
        return true;
    error_ = recorder_->errorString();
    return false;
}

bool NoteRecording::stop()
{
    if (!isRecording())
        return true;
    const bool stopped = recorder_->stop();
    error_ = stopped ? QString() : recorder_->errorString();
    emit recordingChanged(false);
    return stopped;
}

QString NoteRecording::boundFile() const
{
    const std::optional<RecordingTimeline> &recording = session_.recording();
    return recording ? resolvedPath(*recording, notePath_()) : QString();
}

bool NoteRecording::placeFor(const QString &notePath, QString *error)
{
    std::optional<RecordingTimeline> recording = session_.recording();
    if (!recording)
        return true;
    // boundFile() asks notePath_(), while notePath is the path about to be written. A relative
    // binding is resolved from the note's old folder, so this must run before notePath_() starts
    // to give the new path.
    const QString current = boundFile();
    if (current.isEmpty())
        return true;
    const QDir noteFolder = QFileInfo(notePath).absoluteDir();
    QString placed = current;
    bool moved = true;
    // Only a file lying directly in recordingsFolder() is moved. A recording beside an earlier
    // copy of the note, or one that is missing, stays put and is merely bound anew below.
    if (QFileInfo(current).absolutePath() == QDir::cleanPath(recordingsFolder()) &&
        QFileInfo::exists(current)) {
        const QString name = recordingName(notePath);
        for (;;) {
            const QString target = freePath(noteFolder.path(), name);
            if (renameWithoutReplacing(current, target)) {
                placed = target;
                break;
            }
            if (errno == EEXIST)
                continue; // taken between the check and the rename: the next number
            // Across file systems a rename cannot work; a finished recording is copied instead,
            // one still being written stays until it is finished and the note saved again.
            if (errno == EXDEV && !isRecording() && QFile::copy(current, target)) {
                QFile::remove(current);
                placed = target;
                break;
            }
            // One failure passes without a message: a recording still being written on another
            // file system. moved then stays true and the current absolute path is bound, so a
            // later save can try again.
            if (errno != EXDEV || !isRecording()) {
                *error = tr("The recording could not be moved beside the note: %1.")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
                moved = false;
            }
            break;
        }
    }
    // A recording at "/n/a.opus" and a note saved as "/m/b.md" give "../n/a.opus", which is turned
    // down for the absolute path; one at "/m/b.opus" is bound as "b.opus".
    const QString relative = noteFolder.relativeFilePath(placed);
    recording->file =
        (fitsHeader(relative) && !relative.startsWith(QLatin1String("..")) ? relative : placed)
            .toStdU16String();
    session_.setRecording(std::move(recording));
    emit bindingChanged();
    return moved;
}

void NoteRecording::updateSegments()
{
    std::optional<RecordingTimeline> recording = session_.recording();
    if (!recording)
        return;
    recording->segments = earlier_;
    recording->segments.insert(recording->segments.end(), recorder_->segments().begin(),
                               recorder_->segments().end());
    session_.setRecording(std::move(recording));
}

} // namespace tavrinol
