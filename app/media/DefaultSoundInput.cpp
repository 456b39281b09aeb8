// DefaultSoundInput: one short libpulse conversation on a main loop of its own.
#include "DefaultSoundInput.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include <memory>

namespace tavrinol {

namespace {

// What the callbacks fill in.
struct Answer {
    QString name;
    bool done = false;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *answer = static_cast<Answer *>(userdata);
    if (info && info->default_source_name)
        answer->name = QString::fromUtf8(info->default_source_name);
    answer->done = true;
}

} // namespace

QString DefaultSoundInput::serverDefault()
{
    const std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> loop(pa_mainloop_new(),
                                                                         &pa_mainloop_free);
    if (!loop)
        return QString();
    const std::unique_ptr<pa_context, decltype(&pa_context_unref)> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Tavrinol"), &pa_context_unref);
    // No autospawn: asking must never start a sound server.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return QString();
    Answer answer;
    pa_operation *operation = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!answer.done && waited.elapsed() < 500) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        if (state == PA_CONTEXT_READY && !operation)
            operation = pa_context_get_server_info(context.get(), &onServerInfo, &answer);
        // Wakes at least every 50 ms, so the deadline holds when the server keeps silent.
        if (pa_mainloop_prepare(loop.get(), 50'000) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            break;
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    pa_context_disconnect(context.get());
    return answer.name;
}

} // namespace tavrinol
