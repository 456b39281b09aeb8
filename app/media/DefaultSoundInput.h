// DefaultSoundInput: the sound input the user chose as the default in the sound server.
#pragma once

#include <QString>

namespace tavrinol {

/// Asks the sound server (PulseAudio, or PipeWire's PulseAudio service) which source is its
/// default: Qt 6.4 marks no input as the default there, and the first one it lists is often not
/// the one the user chose. The name is the source's name, which Qt uses as QAudioDevice::id().
class DefaultSoundInput {
public:
    /// The default source's name; empty when no server answers within half a second.
    static QString serverDefault();
};

} // namespace tavrinol
