// Tavrinol's entry point. The commands that need no display (--help, --version, --normalize,
// the exports, --find) run here with nothing but Qt's core loaded: a command-line run is over in
// the time it would take to load the window system's libraries. For windows the rest of the
// program is loaded from its own library (WindowsMain.cpp).
#include "CommandLine.h"
#include "FileSizeSignal.h"
#include "HeapTuning.h"

#include <cstdio>
#include <dlfcn.h>

int main(int argc, char *argv[])
{
    // Before any thread allocates: freed buffers of a large note are given back.
    tavrinol::HeapTuning::mapLargeBlocks();
    // Before anything writes: past a file-size limit a write then fails and is reported.
    tavrinol::FileSizeSignal::ignore();
    if (const std::optional<int> status = tavrinol::CommandLine::runHeadless(argc, argv))
        return *status;

    // Found through the program's run path, beside its other libraries.
    void *windows = dlopen("libTavrinolWindows.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto run =
        windows ? reinterpret_cast<int (*)(int, char **)>(dlsym(windows, "tavrinolRunWindows"))
                : nullptr;
    if (!run) {
        std::fprintf(stderr, "Tavrinol: cannot load its windows: %s\n", dlerror());
        return 1;
    }
    return run(argc, argv);
}
