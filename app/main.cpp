// Tavrinol's entry point. The commands that need no display (--help, --version, --normalize,
// the exports, --find) run here with nothing but Qt's core loaded: a command-line run is over in
// the time it would take to load the window system's libraries. For windows the rest of the
// program is loaded from its own library (WindowsMain.cpp).
#include "CommandLine.h"
#include "FileSizeSignal.h"
#include "HeapTuning.h"

#include <tavrinol/Utf8Text.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>

int main(int argc, char *argv[])
{
    // Before any thread allocates: freed buffers of a large note are given back.
    tavrinol::HeapTuning::mapLargeBlocks();
    // Before anything writes: past a file-size limit a write then fails and is reported.
    tavrinol::FileSizeSignal::ignore();
    if (const std::optional<int> status = tavrinol::CommandLine::runHeadless(argc, argv))
        return *status;

    // Beside the program's core library, in the build tree as where it is installed. Looked
    // up there rather than by the run path, which a sanitizer's dlopen() does not see.
    std::string path = "libTavrinolWindows.so.0";
    Dl_info core{};
    if (dladdr(reinterpret_cast<void *>(&tavrinol::Utf8Text::isWellFormed), &core) != 0 &&
        core.dli_fname) {
        const std::string found = core.dli_fname;
        if (const std::size_t slash = found.rfind('/'); slash != std::string::npos)
            path = found.substr(0, slash + 1) + path;
    }
    void *windows = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto run =
        windows ? reinterpret_cast<int (*)(int, char **)>(dlsym(windows, "tavrinolRunWindows"))
                : nullptr;
    if (!run) {
        std::fprintf(stderr, "Tavrinol: cannot load its windows: %s\n", dlerror());
        return 1;
    }
    return run(argc, argv);
}
