// Settings: the settings file in the XDG config folder.
#include "Settings.h"

#include <QStandardPaths>

namespace tavrinol {

std::unique_ptr<QSettings> Settings::open()
{
    // GenericConfigLocation is $XDG_CONFIG_HOME, else ~/.config, read when asked: a test that
    // points XDG_CONFIG_HOME elsewhere gets its own file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/tavrinol/tavrinol.conf"),
                                       QSettings::IniFormat);
}

} // namespace tavrinol
