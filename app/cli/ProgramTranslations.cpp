// ProgramTranslations: the desktop's language for Qt's own texts and for ours.
#include "ProgramTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace tavrinol {

// Loads both translators for the default locale and installs those that load; the destructor
// removes them, so the application object must exist before this one and outlive it.
ProgramTranslations::ProgramTranslations(const QString &programFolder)
{
    if (qt_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_);
    for (const QString &folder : {programFolder + QStringLiteral("/../share/tavrinol/translations"),
                                  programFolder + QStringLiteral("/../translations")}) {
        // The first folder with a fitting translation wins, so an installed one goes before the
        // build tree's.
        if (ours_.load(QLocale(), QStringLiteral("tavrinol"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&ours_);
            break;
        }
    }
}

ProgramTranslations::~ProgramTranslations()
{
    QCoreApplication::removeTranslator(&ours_);
    QCoreApplication::removeTranslator(&qt_);
}

} // namespace tavrinol
