// FileSizeSignal: makes a file-size limit an ordinary write error instead of a killed program.
#include "FileSizeSignal.h"

#include <csignal>

namespace tavrinol {

void FileSizeSignal::ignore()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tavrinol
