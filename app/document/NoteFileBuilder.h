// NoteFileBuilder: the bytes of a note's file, handed over in parts as soon as each is built.
#pragma once

#include "TimedNoteDocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace tavrinol {

/// Builds the bytes TimedNoteDocument::fileBytes() gives for a SaveSource and hands them to a
/// Sink in parts, in order, each as soon as it and those before it are built. A note of a
/// million units or more is built in parts of about half a million units on up to four threads,
/// so that the first parts can be written to the file while the later ones are still being
/// built, and the parts are never joined. Safe on any thread; one build at a time per Buffers.
class NoteFileBuilder {
public:
    /// Where the parts go. Called on the thread that called build().
    class Sink {
    public:
        virtual ~Sink() = default;
        /// The next part of the bytes; false stops the build.
        virtual bool take(QByteArrayView part) = 0;
        /// The parts given so far are void: the bytes are given again from the first. Rare: a
        /// note that turns out to need an escape, which the first part's header then announces.
        /// False stops the build.
        virtual bool restart() = 0;
    };

    /// A sink that keeps the parts (views into the Buffers), for a caller that wants them all.
    class PartsSink final : public Sink {
    public:
        std::vector<QByteArrayView> parts;

        bool take(QByteArrayView part) override
        {
            parts.push_back(part);
            return true;
        }
        bool restart() override
        {
            parts.clear();
            return true;
        }
    };

    /// The memory the parts are built in, kept from one build to the next: pages the system
    /// gave once cost no page faults when written again. The parts given to a sink stay valid
    /// while these live and are not built into again.
    using Buffers = std::vector<QByteArray>;

    /// Builds the file's bytes for \a source into \a buffers and gives them to \a sink. Sets
    /// \a readsBack as fileBytes() does. False when the sink stopped it.
    static bool build(const TimedNoteDocument::SaveSource &source, Sink &sink, Buffers &buffers,
                      bool &readsBack);
};

} // namespace tavrinol
