// FileSizeSignal: makes a file-size limit an ordinary write error instead of a killed program.
#pragma once

namespace tavrinol {

/// Under a file-size limit (RLIMIT_FSIZE, as `ulimit -f` or `prlimit --fsize` set) the kernel
/// sends SIGXFSZ to a process whose write would pass it, and by default that ends the process with
/// every unsaved note. Ignored, the write fails with EFBIG instead, and is reported like a full
/// disk.
class FileSizeSignal {
public:
    /// Ignores SIGXFSZ for the whole process. Call it first in main(), before any thread starts.
    static void ignore();
};

} // namespace tavrinol
