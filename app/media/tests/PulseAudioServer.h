// PulseAudioServer: a private sound server for the media tests, with two sine-wave inputs
// ("microphone", the default, and "headset"), a silent output and an input that hears it ("ears"),
// so recording and playing work on machines without a sound card.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/prctl.h>
#include <thread>

namespace tavrinol::testing {

/// Starts `pulseaudio` in a temporary runtime folder (short, for the 108-byte socket path limit)
/// and points this process's PULSE_* variables at it; the children it starts inherit them. The
/// server dies with this process and is killed by its PID when the object goes. Construct it
/// before the first QApplication: Qt connects to the sound server once.
class PulseAudioServer {
public:
    PulseAudioServer() : runtime_(QStringLiteral("/tmp/tpa-XXXXXX"))
    {
        if (!runtime_.isValid()) {
            error_ = QStringLiteral("no temporary folder for the sound server");
            return;
        }
        const QString root = runtime_.path();
        QDir(root).mkpath(QStringLiteral("pulse"));
        QDir(root).mkpath(QStringLiteral("state"));
        const QString socket = root + QStringLiteral("/pulse/native");
        // The sine source of PulseAudio has a fixed two-second latency and Qt hides monitor
        // sources, so the input is a remap of a null sink that a sine wave plays into. The null
        // source looped into both sinks keeps them running; suspending them once starts their
        // clocks. Streams follow a change of the default sink, so it is set before the sine
        // wave's. The socket comes last, so its existence means ready.
        const QString script =
            QStringLiteral("load-module module-null-sink sink_name=tone rate=48000\n"
                           "load-module module-null-sink sink_name=speaker rate=48000\n"
                           "set-default-sink speaker\n"
                           "load-module module-sine sink=tone frequency=440\n"
                           "load-module module-remap-source source_name=microphone "
                           "master=tone.monitor source_properties=device.description=Microphone\n"
                           "load-module module-remap-source source_name=headset "
                           "master=tone.monitor source_properties=device.description=Headset\n"
                           "load-module module-remap-source source_name=ears "
                           "master=speaker.monitor\n"
                           "load-module module-null-source source_name=quiet\n"
                           "load-module module-loopback source=quiet sink=tone "
                           "latency_msec=20\n"
                           "load-module module-loopback source=quiet sink=speaker "
                           "latency_msec=20\n"
                           "suspend-sink tone 1\nsuspend-sink tone 0\n"
                           "suspend-sink speaker 1\nsuspend-sink speaker 0\n"
                           "set-default-source microphone\n"
                           "load-module module-native-protocol-unix auth-anonymous=1 "
                           "socket=%1\n")
                .arg(socket);
        QFile file(root + QStringLiteral("/test.pa"));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0) {
            error_ = QStringLiteral("cannot write the sound server's script");
            return;
        }
        file.close();
        QFile client(root + QStringLiteral("/client.conf"));
        if (client.open(QIODevice::WriteOnly))
            client.write("autospawn = no\n");
        client.close();

        qputenv("HOME", root.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", root.toLocal8Bit());
        qputenv("PULSE_RUNTIME_PATH", (root + QStringLiteral("/pulse")).toLocal8Bit());
        qputenv("PULSE_STATE_PATH", (root + QStringLiteral("/state")).toLocal8Bit());
        qputenv("PULSE_COOKIE", (root + QStringLiteral("/cookie")).toLocal8Bit());
        qputenv("PULSE_CLIENTCONFIG", (root + QStringLiteral("/client.conf")).toLocal8Bit());
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());

        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A sound server claims the name org.PulseAudio1 on the session bus and quits when
        // another has it: tests that run side by side on one bus would start one server only.
        // Each private server gets an address no bus answers at, which it tolerates.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));
        daemon_.setProcessEnvironment(environment);
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("-F"), file.fileName(),
                       QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error")});
        if (!daemon_.waitForStarted(10000)) {
            error_ = QStringLiteral("pulseaudio did not start (install the pulseaudio package): ") +
                     daemon_.errorString();
            return;
        }
        for (int i = 0; i < 1000 && !QFile::exists(socket); ++i) {
            if (daemon_.state() != QProcess::Running)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!QFile::exists(socket))
            error_ = QStringLiteral("pulseaudio did not open its socket");
    }

    ~PulseAudioServer()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;

    /// Runs `pactl` with \a arguments against the server; its output, or nothing on failure.
    static std::optional<QString> control(const QStringList &arguments)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), arguments);
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }

    /// Empty when the server runs; else what went wrong.
    QString error() const { return error_; }

private:
    QTemporaryDir runtime_;
    QProcess daemon_;
    QString error_;
};

} // namespace tavrinol::testing
