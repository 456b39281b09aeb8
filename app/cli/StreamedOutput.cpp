// StreamedOutput: a command's output written to a file while the command still makes it.
#include "StreamedOutput.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tavrinol {

// Starts the writing thread last: m_writer is declared after the other members, so writeBlocks()
// finds them all constructed. The command's thread fills m_block without a lock; the two threads
// meet in the queues and flags guarded by m_mutex.
StreamedOutput::StreamedOutput(int fd, std::function<bool()> mayWrite)
    : m_fd(fd), m_mayWrite(std::move(mayWrite)), m_block(newBlock(blockSize)),
      m_writer([this] { writeBlocks(); })
{}

StreamedOutput::~StreamedOutput()
{
    finish();
}

StreamedOutput::Block StreamedOutput::newBlock(std::size_t most)
{
    const std::size_t size = std::max(most, blockSize);
    return {std::unique_ptr<char[]>(new char[size]), size, 0};
}

// A request beyond 256 KiB gets a block of its own size, so the caller's bytes stay in one piece.
char *StreamedOutput::room(std::size_t most)
{
    if (m_block.size - m_block.used < most) {
        handOver();
        if (m_block.size < most)
            m_block = newBlock(most);
    }
    return m_block.bytes.get() + m_block.used;
}

void StreamedOutput::wrote(const char *end)
{
    m_block.used = static_cast<std::size_t>(end - m_block.bytes.get());
}

void StreamedOutput::clear()
{
    m_block.used = 0;
}

// Gives the block written so far to the writing thread and takes a spare one (or a new one).
void StreamedOutput::handOver()
{
    if (m_block.used == 0)
        return;
    Block next;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The command waits here while 16 blocks are queued.
        m_changed.wait(lock, [this] { return m_full.size() < blocksInFlight; });
        m_full.push_back(std::move(m_block));
        if (!m_spare.empty()) {
            next = std::move(m_spare.front());
            m_spare.pop_front();
        }
    }
    m_changed.notify_all();
    m_block = next.bytes ? std::move(next) : newBlock(blockSize);
    m_block.used = 0;
}

void StreamedOutput::writeBlocks()
{
    bool allowed = false;
    bool asked = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
        if (m_full.empty())
            return;
        Block block = std::move(m_full.front());
        m_full.pop_front();
        // Unlocked for the slow write, so handOver() can queue blocks meanwhile.
        lock.unlock();
        m_changed.notify_all();
        if (!asked) {
            allowed = m_mayWrite();
            asked = true;
        }
        bool written = allowed;
        for (std::size_t done = 0; written && done < block.used;) {
            // write() may take only part of the block; the loop goes on from there.
            const ssize_t count = ::write(m_fd, block.bytes.get() + done, block.used - done);
            if (count < 0 && errno == EINTR)
                continue;
            written = count > 0;
            done += written ? static_cast<std::size_t>(count) : 0;
        }
        lock.lock();
        m_failed = m_failed || !written;
        // Once a write failed (or was refused), the rest is dropped.
        allowed = allowed && written;
        // Dropped blocks come back too, so a command still making output never stalls after a
        // failure.
        m_spare.push_back(std::move(block));
    }
}

bool StreamedOutput::finish()
{
    // After an explicit finish() the thread is joined, so the destructor's call only reads the
    // result.
    if (m_writer.joinable()) {
        handOver();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Queued blocks are still written: writeBlocks() returns only once m_full is empty.
            m_finished = true;
        }
        m_changed.notify_all();
        m_writer.join();
    }
    // No lock is needed after the join.
    return !m_failed;
}

} // namespace tavrinol
