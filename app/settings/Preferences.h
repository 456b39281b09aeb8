// Preferences: the user's settings, kept with QSettings in the XDG config folder.
#pragma once

#include "tavrinol/StampFormat.h"
#include "tavrinol/StampMode.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrinol {

/// The program's settings, read once from `~/.config/tavrinol/tavrinol.conf` (or
/// `$XDG_CONFIG_HOME/tavrinol/`) and written back at every change. Windows follow `changed` at
/// once. Main thread only.
class Preferences final : public QObject {
    Q_OBJECT
public:
    /// The smallest and largest zoom, in percent of the font's size.
    static constexpr int minimumZoom = 30;
    static constexpr int maximumZoom = 400;

    /// The values the program's windows share, read from the settings file on first use.
    static Preferences &shared();

    /// The text's font; nothing for the desktop's font.
    std::optional<QFont> textFont() const { return m_textFont; }
    void setTextFont(const std::optional<QFont> &font);
    /// The font text is shown in before zooming: the chosen one or the desktop's.
    QFont effectiveTextFont() const;
    /// The zoom of every note's text and stamps, in percent (100: actual size), within
    /// minimumZoom ... maximumZoom.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);

    /// What a new note starts with: its timer's duration in seconds, stamp mode and detail.
    double defaultDuration() const { return m_duration; }
    void setDefaultDuration(double seconds);
    StampMode defaultStampMode() const { return m_stampMode; }
    void setDefaultStampMode(StampMode mode);
    StampFormat defaultFormat() const { return m_format; }
    void setDefaultFormat(StampFormat format);

    /// "Reopen the notes that were open when Tavrinol quit"; off unless chosen.
    bool reopensNotes() const { return m_reopen; }
    void setReopensNotes(bool reopen);
    /// The files of the notes open when the program last quit, in the order of their windows.
    QStringList notesOpenAtQuit() const;
    void setNotesOpenAtQuit(const QStringList &paths);

    /// Reads every value from the settings file again (after the environment changed, in tests).
    void reload();

Q_SIGNALS:
    /// After any value changed.
    void changed();

private:
    Preferences();
    void store(const QString &key, const QVariant &value);

    std::optional<QFont> m_textFont;
    int m_zoom = 100;
    double m_duration = 3600;
    StampMode m_stampMode = StampMode::countdown;
    StampFormat m_format = StampFormat::clock;
    bool m_reopen = false;
};

} // namespace tavrinol
