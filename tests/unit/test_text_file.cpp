/*
 * Tests the text-file helpers: splitting on any line ending, decoding bytes as UTF-8 with a
 * per-byte Windows-1252 fallback, stepping through code points, writing CR LF files and reading
 * them back, and resolving names without regard to case. The write tests check that a failed write
 * keeps the old contents and throws EFileError naming the target. They also check that no
 * temporary file is left beside it and that a symbolic link is written through and stays a link.
 * Each test works in its own TempDir.
 */
#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using test::TempDir;
using test::ReadBytes;
using test::WriteBytes;

TEST(TextFile, SplitsOnCrLfAndCrLf) {
    using Lines = std::vector<std::string>;
    // Empty input gives no lines, and a final line ending adds no empty line after it.
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("a"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitLines("a\nb\rc\r\nd"), (Lines{"a", "b", "c", "d"}));
    // Two line endings in a row yield one empty line between them.
    EXPECT_EQ(SplitLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
    // "\n\r" is LF then a lone CR, two endings and so two empty lines: CR and LF join into one
    // ending only in that order.
    EXPECT_EQ(SplitLines("\n\r"), (Lines{"", ""}));
}

TEST(TextFile, DecodesUtf8AndFallsBackToWindows1252PerByte) {
    EXPECT_EQ(DecodeUtf8OrWindows1252("plain"), "plain");
    EXPECT_EQ(DecodeUtf8OrWindows1252("caf\xC3\xA9"), "caf\xC3\xA9");        // valid UTF-8 kept
    EXPECT_EQ(DecodeUtf8OrWindows1252("caf\xE9!"), "caf\xC3\xA9!");          // single-byte e-acute
    EXPECT_EQ(DecodeUtf8OrWindows1252("\xC3\xA9\xE9"), "\xC3\xA9\xC3\xA9");  // both in one text
    EXPECT_EQ(DecodeUtf8OrWindows1252("\xC0\xAF"), "\xC3\x80\xC2\xAF");      // overlong form is not UTF-8
    // Curly quotes, a dash and the euro sign, not control codes; an unassigned byte keeps its code.
    EXPECT_EQ(DecodeUtf8OrWindows1252("\x93" "73\x94 \x96 5\x80\x81"),
              "\xE2\x80\x9C" "73\xE2\x80\x9D \xE2\x80\x93 5\xE2\x82\xAC\xC2\x81");
}

// A byte-order mark is no character at the start of a line, where files joined end to end leave
// theirs; inside a line it is one.
TEST(TextFile, DropsByteOrderMarksThatStartALine) {
    // Each case pairs raw bytes with the decoded text expected. The mark is dropped only at the
    // start of the input or right after CR or LF, even twice in a row. After a paragraph separator
    // or inside a line it stays, and a mark cut short decodes byte by byte as Windows-1252.
    struct { const char* name; std::string bytes; std::string text; } cases[] = {
        {"start of the file", "\xEF\xBB\xBF" "1\r\n", "1\r\n"},
        {"inside a line", "1\xEF\xBB\xBF" "2", "1\xEF\xBB\xBF" "2"},
        {"after CR LF", "a\r\n\xEF\xBB\xBF" "b", "a\r\nb"},
        {"after a lone CR and LF", "a\r\xEF\xBB\xBF" "b\n\xEF\xBB\xBF" "c", "a\rb\nc"},
        {"two in a row", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n\xEF\xBB\xBF\xEF\xBB\xBF", "a\n"},
        {"after a paragraph separator", "a\xE2\x80\xA9\xEF\xBB\xBF", "a\xE2\x80\xA9\xEF\xBB\xBF"},
        {"a whole line, beside NULs and 8-bit bytes",
         std::string("\x01\x00\xA3\r\n\xEF\xBB\xBF\r\x8C", 10), std::string("\x01\x00\xC2\xA3\r\n\r\xC5\x92", 9)},
        {"cut short: 8-bit bytes", "\n\xEF\xBB", "\n\xC3\xAF\xC2\xBB"},
    };
    // The case name goes into the failure message so a failing row can be told apart.
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8OrWindows1252(c.bytes), c.text) << c.name;
}

TEST(TextFile, StepsThroughCodePoints) {
    struct { const char* text; char32_t code; std::size_t length; } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", 0xE9, 2},           // UTF-8 e-acute
        {"\xE9!", 0xE9, 1},               // the single byte itself
        {"\x96", 0x2013, 1},              // a Windows-1252 dash
        {"\xD0\x96", 0x416, 2},          // Cyrillic Zhe
        {"\xF0\x9F\x98\x80", 0x1F600, 4},  // beyond 16 bits
        {"\xC0\xAF", 0xC0, 1},           // overlong form: not UTF-8
        {"\xE2\x82", 0xE2, 1},           // cut-off sequence
    };
    // NextCodePoint decodes from index i and moves i past what it read, so each case starts at 0
    // and checks the bytes consumed: 4 for the four-byte sequence, 1 wherever a byte falls back to
    // Windows-1252.
    for (const auto& c : cases) {
        std::size_t i = 0;
        EXPECT_EQ(NextCodePoint(c.text, i), c.code) << c.text;
        EXPECT_EQ(i, c.length) << c.text;
    }
}

TEST(TextFile, WritesCrLfAndReadsBack) {
    TempDir dir;
    const fs::path file = dir.path() / "Kelvoinit.txt";
    // Five lines give five CR LF pairs, one after the last line too.
    WriteTextLines(file, {"1", "5", "14", "800", "1"});
    EXPECT_EQ(ReadBytes(file), "1\r\n5\r\n14\r\n800\r\n1\r\n");
    EXPECT_EQ(ReadTextLines(file), (std::vector<std::string>{"1", "5", "14", "800", "1"}));
    WriteTextLines(file, {"x"});  // replaced whole
    EXPECT_EQ(ReadBytes(file), "x\r\n");
    // A count of one entry shows that no temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1) << "temporary file left";
}

TEST(TextFile, FailedWriteKeepsTheOldFileAndReportsTheName) {
    TempDir dir;
    const fs::path file = dir.path() / "Notepad.txt";
    WriteBytes(file, "my notes\r\n");
    ::chmod(dir.path().c_str(), 0500);  // no new file can be created beside it
    const bool canStillWrite = ::access(dir.path().c_str(), W_OK) == 0;  // root ignores modes
    // The failure path is checked only when the folder really refuses writes; the folder case
    // below runs either way.
    if (!canStillWrite) {
        try {
            WriteTextLines(file, {"lost"});
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            // The message names the target itself.
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + file.string());
        }
        // The old contents survive the failed write.
        EXPECT_EQ(ReadBytes(file), "my notes\r\n");
    }
    ::chmod(dir.path().c_str(), 0700);
    // A target that is a folder cannot be replaced, whoever runs the test.
    fs::create_directory(dir.path() / "folder");
    // The failure comes as EFileError, and the folder is left in place.
    EXPECT_THROW(WriteTextLines(dir.path() / "folder", {"x"}), EFileError);
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

TEST(TextFile, ReadOnlyFileIsKeptAndALinkIsWrittenThrough) {
    TempDir dir;
    const fs::path notes = dir.path() / "Notepad.txt";
    WriteBytes(notes, "my notes\r\n");
    // Removing every write bit makes the file read-only while its folder stays writable, so the
    // refusal comes from the file's own mode.
    fs::permissions(notes, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    try {
        WriteTextLines(notes, {"lost"});
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + notes.string());
    }
    EXPECT_EQ(ReadBytes(notes), "my notes\r\n");

    fs::create_directory(dir.path() / "shared");
    WriteBytes(dir.path() / "shared" / "settings", "old\r\n");
    // The link target is relative, so it resolves against the link's folder to shared/settings.
    fs::create_symlink("shared/settings", dir.path() / "Kelvoinit.txt");
    WriteTextLines(dir.path() / "Kelvoinit.txt", {"1", "5"});
    EXPECT_TRUE(fs::is_symlink(dir.path() / "Kelvoinit.txt"));
    // The new lines land in the file the link points at.
    EXPECT_EQ(ReadBytes(dir.path() / "shared" / "settings"), "1\r\n5\r\n");
    // No extra entry appears in the test folder.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Kelvoinit.txt", "Notepad.txt", "shared"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "shared"), fs::directory_iterator{}), 1)
        << "temporary file left";
}

TEST(TextFile, MissingFileCannotBeOpened) {
    TempDir dir;
    try {
        // Opening a missing file for reading throws EFileError with the full path in its message.
        ReadTextLines(dir.path() / "P3");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (dir.path() / "P3").string());
    }
}

TEST(TextFile, ResolvesNamesWithoutRegardToCase) {
    TempDir dir;
    WriteBytes(dir.path() / "p3", "x");
    // Either spelling of the name finds the existing lower-case file.
    EXPECT_EQ(ResolveNoCase(dir.path(), "P3"), dir.path() / "p3");
    EXPECT_EQ(ResolveNoCase(dir.path(), "p3"), dir.path() / "p3");
    EXPECT_EQ(ResolveNoCase(dir.path(), "Notepad.txt"), dir.path() / "Notepad.txt");  // absent: as asked
    WriteBytes(dir.path() / "P3", "y");
    EXPECT_EQ(ResolveNoCase(dir.path(), "P3"), dir.path() / "P3");  // the exact name wins
}

}  // namespace
}  // namespace kelvo
