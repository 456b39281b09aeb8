// StreamedOutput: a command's output written to a file while the command still makes it.
#pragma once

#include <tavrinol/ByteSink.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrinol {

/// A ByteSink that hands its bytes, a block at a time, to a thread of its own that writes them
/// to a file descriptor: the writing (a third of a large export's time, most of it the system's
/// filling the file's pages) goes on while the command makes the rest, and the output is never
/// held whole. Nothing is written before \a mayWrite says so: a command checks its input
/// meanwhile and writes nothing for input it refuses. Not for a writer that starts again.
class StreamedOutput final : public ByteSink {
public:
    /// \a mayWrite is called once, on the writing thread, before the first write: false drops
    /// every byte.
    StreamedOutput(int fd, std::function<bool()> mayWrite);
    ~StreamedOutput() override;
    StreamedOutput(const StreamedOutput &) = delete;
    StreamedOutput &operator=(const StreamedOutput &) = delete;

    char *room(std::size_t most) override;
    void wrote(const char *end) override;
    /// Forgets only the bytes not yet handed over: a writer that starts again cannot use this.
    void clear() override;

    /// Writes what is left and waits for it: true when every byte was written (false also when
    /// \a mayWrite refused them).
    bool finish();

private:
    // A block of bytes, not filled in advance.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    static Block newBlock(std::size_t most);
    void handOver();
    void writeBlocks();

    static constexpr std::size_t blockSize = 256 * 1024;
    // Blocks handed over and not yet written, at most: a command faster than the file waits
    // rather than holding its whole output.
    static constexpr std::size_t blocksInFlight = 16;
    const int m_fd;
    std::function<bool()> m_mayWrite;
    Block m_block;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_full;
    std::deque<Block> m_spare;
    bool m_finished = false;
    bool m_failed = false;
    std::thread m_writer;
};

} // namespace tavrinol
