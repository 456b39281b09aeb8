// SessionStore: the program's earlier single-note storage, one snapshot as JSON in a file.
#pragma once

#include "tavrinol/NoteSnapshot.h"

#include <filesystem>
#include <optional>

namespace tavrinol {

class SessionStore {
public:
    /// A store whose file is \a fileName in the folder \a directoryName under the user's
    /// application-support folder ($XDG_DATA_HOME, else $HOME/.local/share, else the temporary
    /// folder when neither is set). Touches no file.
    SessionStore(const std::filesystem::path &directoryName, const std::filesystem::path &fileName);

    /// Where the store's JSON file lies.
    const std::filesystem::path &fileURL() const { return m_fileURL; }

    /// The snapshot in the file; nothing when the file cannot be read or is not a snapshot (with
    /// whole-second UTC instants). Reports no error.
    std::optional<NoteSnapshot> load() const;

    /// Writes \a snapshot as indented JSON with sorted keys and whole-second UTC instants, creating
    /// the folder when needed. The file is replaced atomically: written to a temporary file in the
    /// same folder, flushed to disk, then renamed over it, so a failed save leaves the old file as
    /// it was. Throws std::filesystem::filesystem_error when the folder cannot be made,
    /// JsonCodingError when the snapshot cannot be encoded (a number that is not finite), and
    /// std::system_error with the errno when writing fails.
    void save(const NoteSnapshot &snapshot) const;

    /// The user's application-support folder as described for the constructor.
    static std::filesystem::path applicationSupportDirectory();

private:
    std::filesystem::path m_fileURL;
};

} // namespace tavrinol
