// AboutDialog: the version, licence and folders, in a QMessageBox::about.
#include "AboutDialog.h"

#include "RecoveryStore.h"

#include <QDir>
#include <QMessageBox>

namespace tavrinol {

// Builds the about box's rich text separately from showing it, so the text can be had for a given
// folder without opening a window; show() passes in the recovery store's default folder.
QString AboutDialog::text(const QString &recoveryFolder)
{
    const QString licence = QStringLiteral(TAVRINOL_LICENSE);
    // The multi-argument arg() fills the markers in one pass, so a "%1" inside the licence or path
    // stays as it is. Both are escaped because a "<" or "&" in them would otherwise be read as
    // markup.
    return QObject::tr("<h3>Tavrinol %1</h3>"
                       "<p>A note editor that stamps every line with the time left on the note's "
                       "timer or the time of day.</p>"
                       "<p>%2</p>"
                       "<p>Copies of unsaved changes are kept in <tt>%3</tt> until the note is "
                       "saved or closed.</p>"
                       "<p>The note file format is described in <tt>docs/file-format.md</tt>, "
                       "which comes with Tavrinol's sources.</p>")
        .arg(QStringLiteral(TAVRINOL_VERSION),
             licence.isEmpty() ? QObject::tr("No licence has been stated for this build.")
                               : QObject::tr("Licence: %1").arg(licence.toHtmlEscaped()),
             QDir::toNativeSeparators(recoveryFolder).toHtmlEscaped());
}

void AboutDialog::show(QWidget *parent)
{
    QMessageBox::about(parent, QObject::tr("About Tavrinol"), text(RecoveryStore::defaultFolder()));
}

} // namespace tavrinol
