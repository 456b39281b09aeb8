// Settings: where the program's settings file lives.
#pragma once

#include <QSettings>

#include <memory>

namespace tavrinol {

/// Opens the program's one settings file, `tavrinol/tavrinol.conf` in the XDG config folder
/// (`$XDG_CONFIG_HOME`, else `~/.config`), as INI text, read again on every open so that several
/// windows and their tests see each other's changes.
struct Settings {
    static std::unique_ptr<QSettings> open();
};

} // namespace tavrinol
