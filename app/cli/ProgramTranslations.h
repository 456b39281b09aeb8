// ProgramTranslations: the desktop's language for Qt's own texts and for ours.
#pragma once

#include <QString>
#include <QTranslator>

namespace tavrinol {

/// Installs, for as long as it lives, Qt's translation and Tavrinol's for the desktop's language
/// into the running application (a window program or a command that prints). Tavrinol's is
/// looked for in share/tavrinol/translations beside bin/ (installed) or in translations/ (a build
/// tree), from \a programFolder.
class ProgramTranslations {
public:
    explicit ProgramTranslations(const QString &programFolder);
    ~ProgramTranslations();

    ProgramTranslations(const ProgramTranslations &) = delete;
    ProgramTranslations &operator=(const ProgramTranslations &) = delete;

private:
    QTranslator qt_;
    QTranslator ours_;
};

} // namespace tavrinol
