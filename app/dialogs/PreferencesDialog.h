// PreferencesDialog: Edit → Preferences…, whose every change applies at once.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace tavrinol {

/// The text font (the desktop's unless another is chosen), what new notes start with (timer
/// duration, stamp mode, the stamps' detail), how long before a line playing from it starts, the
/// transcription keys' step and rewind on resume, and whether the notes open at quit reopen at the
/// next start. As in GNOME's and KDE's own settings, every change is stored and applied to the open
/// windows at once; the dialog only has a Close button. Not modal.
class PreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent = nullptr);

    /// Shows the dialog (raised when already shown) with the current values.
    void present();

    /// The parts, for tests.
    QCheckBox *desktopFontBox() const { return m_desktopFont; }
    QPushButton *fontButton() const { return m_chooseFont; }
    QTimeEdit *durationField() const { return m_duration; }
    QComboBox *stampModeField() const { return m_stampMode; }
    QCheckBox *detailBox(int field) const { return m_detail[field]; }
    QSpinBox *leadField() const { return m_lead; }
    QSpinBox *stepField() const { return m_step; }
    QSpinBox *rewindField() const { return m_rewind; }
    QCheckBox *reopenBox() const { return m_reopen; }

private:
    void load();
    void storeFormat();

    QCheckBox *m_desktopFont;
    QLabel *m_fontName;
    QPushButton *m_chooseFont;
    QTimeEdit *m_duration;
    QComboBox *m_stampMode;
    QCheckBox *m_detail[4];
    QSpinBox *m_lead;
    QSpinBox *m_step;
    QSpinBox *m_rewind;
    QCheckBox *m_reopen;
    bool m_loading = false;
};

} // namespace tavrinol
