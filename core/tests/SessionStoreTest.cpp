// Tests of the legacy session store: where its file lies, loading, and atomic, failing saves.
#include "NoteTestSupport.h"

#include "tavrinol/JsonCoding.h"
#include "tavrinol/SessionStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrinol {
namespace {

namespace fs = std::filesystem;
using testing::utcInstant;
using Line = NoteSnapshot::Line;

// Sets (or, for nullptr, unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const char *value) : m_name(name)
    {
        // The old value is copied into a string before the variable is changed, because setenv or
        // unsetenv may invalidate the pointer that getenv returned.
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // An empty m_old means the variable was not set before, so it is removed again rather than
        // left as an empty string.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char *m_name;
    std::optional<std::string> m_old;
};

class SessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable string,
        // which then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tavrinol-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A store under the temporary root, as if it were the application-support folder.
    SessionStore store(const char *folder = "Orvalenta")
    {
        // The variable is restored as soon as this function returns, so the tests rely on the
        // store working out its path in the constructor and not again in load() or save().
        ScopedEnvironment data("XDG_DATA_HOME", m_root.c_str());
        return SessionStore(folder, "session.json");
    }

    void writeFile(const fs::path &path, std::string_view bytes)
    {
        fs::create_directories(path.parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test loads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string contents(const fs::path &path)
    {
        // A file that cannot be opened reads as an empty string, so a missing file and an empty
        // one look the same here.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root;
};

// The 250 milliseconds in the wall clock are there to be lost when saving, and the second line
// covers an empty text without a stamp. Tests vary only the held time, to tell one save from
// another or to pass a value that cannot be saved.
NoteSnapshot sample(double held = 750.5)
{
    return NoteSnapshot(
        1, 1500, held, StampFormat::clock, StampMode::countdown,
        {Line(u"first point",
              LineStamp(1490.2, utcInstant(2024, 3, 5, 9, 15, 2, 250), StampMode::countdown)),
         Line(u"", std::nullopt)});
}

TEST_F(SessionStoreTest, FindsTheApplicationSupportFolder)
{
    // Only an absolute data folder counts: an empty, unset or relative one falls back to
    // .local/share under the home folder, and without a home folder the system's temporary folder
    // is the base.
    const struct {
        const char *dataHome;
        const char *home;
        fs::path base;
    } cases[] = {
        {"/data", "/home/u", "/data"},
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"relative", "/home/u", "/home/u/.local/share"},
        {nullptr, nullptr, fs::temp_directory_path()},
        {"", "", fs::temp_directory_path()},
    };
    for (const auto &c : cases) {
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(SessionStore("Orvalenta", "session.json").fileURL(),
                  c.base / "Orvalenta" / "session.json");
    }
    EXPECT_FALSE(fs::exists(m_root / "Orvalenta"));
}

TEST_F(SessionStoreTest, SavesIntoANewFolderAndLoadsWithoutFractionsOfSeconds)
{
    const SessionStore store = this->store("Orvalenta/nested");
    store.save(sample());
    // The stamp's wall clock is written in whole seconds, so 09:15:02.250 comes back as 09:15:02.
    // The other fractions, such as 750.5 held and 1490.2 remaining, must survive the round trip.
    NoteSnapshot expected = sample();
    expected.lines[0].stamp->wallClock = utcInstant(2024, 3, 5, 9, 15, 2);
    EXPECT_EQ(store.load(), expected);
    EXPECT_NE(contents(store.fileURL()).find("\"wallClock\" : \"2024-03-05T09:15:02Z\""),
              std::string::npos);

    store.save(sample(-3)); // replaces the file
    EXPECT_EQ(store.load()->heldRemaining, -3);
    for (const auto &entry : fs::directory_iterator(store.fileURL().parent_path()))
        EXPECT_EQ(entry.path().filename(), "session.json"); // no temporary file left behind
}

TEST_F(SessionStoreTest, LoadsOnlyWholeSnapshots)
{
    const char *format = R"("format": {"hours": true, "minutes": true, "seconds": true,
                            "subseconds": false})";
    // One bad value rejects the whole file rather than being dropped: a wall clock with a fraction
    // of a second, or the stamp mode "journal", makes load() return nothing although the rest is
    // well formed.
    const struct {
        std::string bytes;
        bool loads;
    } cases[] = {
        {"", false},
        {"{}", false},
        {"not json", false},
        {std::string(R"({"duration": 60, )") + format + R"(, "lines": []})", true},
        {std::string(R"({"duration": 60, )") + format +
             R"(, "lines": [{"text": "a", "stamp": {"wallClock": "2024-03-05T09:15:02.250Z"}}]})",
         false},
        {std::string(R"({"duration": 60, )") + format + R"(, "stampMode": "journal", "lines": []})",
         false},
    };
    const SessionStore store = this->store();
    for (const auto &c : cases) {
        writeFile(store.fileURL(), c.bytes);
        const std::optional<NoteSnapshot> loaded = store.load();
        EXPECT_EQ(loaded.has_value(), c.loads) << c.bytes;
        if (loaded) {
            // The one row that loads names neither a version nor a stamp mode, so these values are
            // the defaults that loading fills in.
            EXPECT_EQ(loaded->version, 1);
            EXPECT_EQ(loaded->stampMode, StampMode::countdown);
        }
    }
}

TEST_F(SessionStoreTest, LoadsNothingWhenTheFileCannotBeRead)
{
    const SessionStore store = this->store();
    EXPECT_EQ(store.load(), std::nullopt);
    fs::create_directories(store.fileURL()); // a folder where the file should be
    EXPECT_EQ(store.load(), std::nullopt);
}

// A pipe in the file's place blocked the start of the program in open(); a link to /dev/zero was
// read until memory ran out. Both load nothing, at once.
TEST_F(SessionStoreTest, LoadsNothingFromAPipeOrADevice)
{
    const SessionStore store = this->store();
    fs::create_directories(store.fileURL().parent_path());
    ASSERT_EQ(::mkfifo(store.fileURL().c_str(), 0600), 0);
    // Loading runs on its own thread so that a blocked open() shows as a timeout. The future of
    // std::async waits for its task when destroyed, so a load that stayed blocked would hang the
    // test.
    auto loading = std::async(std::launch::async, [&store] { return store.load(); });
    const bool blocked = loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    // With O_NONBLOCK, opening for writing fails at once if nobody is reading, so this step cannot
    // block in its turn.
    if (blocked) // a writer that opens and closes the pipe lets the load end, and the test too
        ::close(::open(store.fileURL().c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_FALSE(blocked) << "loading blocked on the pipe";
    EXPECT_EQ(loading.get(), std::nullopt);

    // The pipe has to go first, as a symbolic link cannot be created over an existing entry.
    fs::remove(store.fileURL());
    fs::create_symlink("/dev/zero", store.fileURL());
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST_F(SessionStoreTest, AFailedSaveReportsTheErrorAndKeepsTheOldFile)
{
    const SessionStore store = this->store();
    store.save(sample());
    const std::string before = contents(store.fileURL());

    // JSON has no way to write NaN, so encoding fails, and it must do so before the existing file
    // is touched.
    EXPECT_THROW(store.save(sample(std::numeric_limits<double>::quiet_NaN())), JsonCodingError);
    EXPECT_EQ(contents(store.fileURL()), before);

    // The folder's place is taken by a file: it cannot be created.
    writeFile(m_root / "Blocked", "x");
    EXPECT_THROW(this->store("Blocked").save(sample()), fs::filesystem_error);

    // The file's place is taken by a non-empty folder: the rename fails with the system's error.
    const SessionStore occupied = this->store("Occupied");
    // This makes session.json itself a folder with a file in it, so a rename onto it cannot
    // succeed.
    writeFile(occupied.fileURL() / "inside", "x");
    try {
        occupied.save(sample());
        ADD_FAILURE() << "save over a folder succeeded";
    } catch (const std::system_error &error) {
        // Systems differ in the code they report for this rename, so either one is accepted.
        EXPECT_TRUE(error.code() == std::errc::is_a_directory ||
                    error.code() == std::errc::directory_not_empty)
            << error.code().message();
    }
    // A failed rename must also clean up: a temporary file left beside the target would show up
    // here.
    for (const auto &entry : fs::directory_iterator(occupied.fileURL().parent_path()))
        EXPECT_EQ(entry.path().filename(), "session.json");
}

} // namespace
} // namespace tavrinol
