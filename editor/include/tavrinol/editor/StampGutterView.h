// StampGutterView: the narrow strip left of the text that shows each line's stamp.
#pragma once

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include "tavrinol/LineStamp.h"
#include "tavrinol/NoteActions.h"
#include "tavrinol/StampFormat.h"

#include <array>

#include <optional>

class QTimer;

namespace tavrinol {

class NoteEditorController;

/// Paints, for every visible line, its stamp in the controller's format, right-aligned and level
/// with the line's first visual row, on its baseline; on the controller's pending line a
/// placeholder whose ':' and
/// '.' blink. Reads only what the controller offers (text view, format, caret line, stamps,
/// pending line) and walks only the visible blocks. A time-of-day stamp is drawn after an "@"
/// (StampMarker), so that it is not taken for a time left. An action item or a decision has its
/// sign (LineMarkSign) at the gutter's left edge, stamped or not, read from the first few units of
/// the line only. Colours come from the palette: the caret line's stamp strongest, other stamps
/// weaker, the placeholder weakest; an open action and a decision as strong as the caret's stamp,
/// a done action faint.
class StampGutterView : public QWidget {
    Q_OBJECT
public:
    /// The gap between a stamp and the right edge, in device-independent pixels.
    static constexpr qreal horizontalPadding = 8;
    /// The width asked for before any sample was measured.
    static constexpr qreal initialPreferredWidth = 56;

    /// A gutter reading from \a controller (held weakly; painting stops when it is gone).
    explicit StampGutterView(NoteEditorController *controller, QWidget *parent = nullptr);
    ~StampGutterView() override;

    /// The width this gutter asks its container for.
    qreal preferredWidth() const { return m_preferredWidth; }
    /// The monospaced font all stamps are drawn in.
    const QFont &stampFont() const { return m_font; }
    /// Draws the stamps in \a font from now on and repaints; the caller resizes the gutter.
    void setStampFont(const QFont &font);

    /// Sizes the gutter for \a sample: 0 for an empty sample, else the larger of signRoom() plus
    /// the width of the sample after StampMarker::clockMark() + 16 (rounded up) and 24. A change
    /// of 0.5 or less is ignored. Returns whether the width changed.
    bool updatePreferredWidth(const QString &sample);
    /// The room left of the stamps for the sign of an action or a decision: the widest sign and
    /// a space, in the stamp font.
    qreal signRoom() const { return m_signWidth + m_signGap; }

    /// Starts (true) or stops (false) the 0.5 s blink of the pending line's separators. Starting
    /// while blinking keeps the rhythm; stopping shows the separators again and repaints.
    void setBlinking(bool blinking);
    /// True while the blink timer runs.
    bool isBlinking() const;
    /// False during the blink's "off" half: the pending line's ':' and '.' are then not drawn.
    bool showsSeparators() const { return m_showsSeparators; }
    /// Repaints the rows of line \a line when it is in view; nothing otherwise. For a change that
    /// only this gutter shows (the caret's emphasis), so the text view does not repaint it.
    void updateLine(std::int64_t line);

    /// The stamps and signs of the lines in view, top down, in words for a screen reader, each
    /// with its line number: "line 3, time of day 09:31:43.4", "line 4, open action, 00:12:00
    /// left", "line 5, decision". The gutter's accessible value.
    QStringList spokenStamps() const;

    /// Marks line \a line (the line being played from a recording) with a band in the palette's
    /// highlight colour behind its stamp; nothing clears the mark.
    void setMarkedLine(std::optional<std::int64_t> line);
    std::optional<std::int64_t> markedLine() const { return m_markedLine; }
    /// When true, stamps are links: the pointer becomes a hand over a stamped line and a left
    /// click on one sends stampClicked().
    void setStampsClickable(bool clickable);
    /// The line whose stamp (or its row) lies under \a y, a gutter coordinate; nothing for a row
    /// without a stamp or below the last line.
    std::optional<std::int64_t> stampedLineAt(qreal y) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    /// A stamp was clicked while stamps are clickable.
    void stampClicked(std::int64_t line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QColor stampColor(std::int64_t line, bool stamped) const;
    QColor signColor(LineMark mark) const;
    LineMark lineMark(std::int64_t line) const;
    void measureFont();
    void drawPlaceholder(QPainter &painter, QPointF origin, const QString &text,
                         bool hideSeparators) const;

    QPointer<NoteEditorController> m_controller;
    qreal m_preferredWidth = initialPreferredWidth;
    QFont m_font;
    // m_font's ascent and line height, measured when it is set: asking the font engine for them
    // on every paint cost more than the rest of painting a row.
    qreal m_fontAscent = 0;
    qreal m_fontHeight = 0;
    // The widest sign and the gap after it, and each sign laid out, in m_font.
    qreal m_signWidth = 0;
    qreal m_signGap = 0;
    std::array<QStaticText, 3> m_signs;
    QTimer *m_blinkTimer = nullptr;
    // Laid-out stamp texts by stamp value, for the format they were made in: formatting and
    // shaping every visible stamp on each keystroke would dominate the cost of typing.
    struct TextKey {
        // Every field the text depends on, the time left by its bits; all zero for no stamp,
        // which stands for the placeholder.
        char kind = 0;
        bool hasRemaining = false;
        bool hasWallClock = false;
        quint64 remainingBits = 0;
        qint64 wallClockTicks = 0;
        friend bool operator==(const TextKey &, const TextKey &) = default;
        friend size_t qHash(const TextKey &key, size_t seed)
        {
            return qHashMulti(seed, key.kind, key.hasRemaining, key.hasWallClock, key.remainingBits,
                              key.wallClockTicks);
        }
    };
    const QStaticText &stampText(const std::optional<LineStamp> &stamp, StampFormat format);
    QHash<TextKey, QStaticText> m_texts;
    StampFormat m_textsFormat = StampFormat::clock;
    bool m_showsSeparators = true;
    std::optional<std::int64_t> m_markedLine;
    bool m_stampsClickable = false;
};

} // namespace tavrinol
