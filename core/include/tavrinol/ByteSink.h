// ByteSink: where a writer that works a line at a time puts the bytes of a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinol {

/// A buffer the writer writes into in place: it asks for room, writes there, and says where the
/// bytes end, so that no line needs a string of its own.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Room for at least \a most bytes after those written so far.
    virtual char *room(std::size_t most) = 0;
    /// The bytes written at room() end at \a end.
    virtual void wrote(const char *end) = 0;
    /// Forgets every byte written, for a writer that starts again.
    virtual void clear() = 0;

    /// Appends \a bytes.
    void append(std::string_view bytes)
    {
        char *at = room(bytes.size());
        bytes.copy(at, bytes.size());
        wrote(at + bytes.size());
    }
};

/// True when \a part lies within \a whole's bytes (a reader's line that was not copied), or is
/// empty.
inline bool liesIn(std::string_view part, std::string_view whole)
{
    const std::less_equal<const char *> notAfter;
    return part.empty() || (notAfter(whole.data(), part.data()) &&
                            notAfter(part.data() + part.size(), whole.data() + whole.size()));
}

/// The lines a reader hands over, kept for as long as this lives: most lie in the file's bytes
/// and are kept as they are; one the reader had to change (a normal form, a joined
/// continuation) lives only until its next line, and is copied here.
class KeptLines {
public:
    explicit KeptLines(std::string_view file) : m_file(file) {}

    /// \a text, or a copy of it that lives as long as this.
    std::string_view keep(std::string_view text)
    {
        if (liesIn(text, m_file))
            return text;
        m_copies.push_back(std::make_unique<std::string>(text));
        return *m_copies.back();
    }

private:
    std::string_view m_file;
    std::vector<std::unique_ptr<std::string>> m_copies;
};

/// A ByteSink into a string of its own.
class StringSink final : public ByteSink {
public:
    std::string bytes;

    char *room(std::size_t most) override
    {
        if (bytes.size() - m_used < most)
            bytes.resize(std::max(m_used + most, bytes.size() + bytes.size() / 2));
        return bytes.data() + m_used;
    }
    void wrote(const char *end) override { m_used = static_cast<std::size_t>(end - bytes.data()); }
    void clear() override { m_used = 0; }
    /// The bytes written.
    std::string_view written() const { return std::string_view(bytes).substr(0, m_used); }

private:
    std::size_t m_used = 0;
};

} // namespace tavrinol
