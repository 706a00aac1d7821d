// The "kelvo" launcher run as a separate process with a scratch home: the folder it prepares, the
// shipped files it copies or updates, the learner's files it leaves alone, where it starts the
// program, what it does when the folder cannot be written, and that an unchanged installation
// costs no hashing and no write. Stand-ins for the program and the notice record how they were
// started; a stand-in sha256sum records every file hashed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr const char* OldText = "CQ CQ DE OLD\r\n";
constexpr const char* NewText = "CQ CQ DE NEW\r\n";
constexpr const char* EditedText = "my own practice line\r\n";
constexpr const char* HelpText = "<html>help</html>\r\n";

struct Outcome {
    int status = -1;
    std::string err;
    std::string startedIn;  // the stand-in program's current folder; empty when it did not run
    std::string notices;    // the notice's arguments, one line per notice shown
    std::string hashed;     // the files sha256sum was run on, one line each
    std::string watchedBefore, watchedAfter;  // listings of KELVO_TEST_WATCH, see Launcher::Listing
};

std::string Chomp(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A scratch home, a folder of shipped files and the stand-in program.
class Launcher {
public:
    Launcher() {
        fs::create_directories(Home());
        fs::create_directories(Shipped());
        fs::create_directories(Bin());
        // The program lists the watched folder as it finds it, then records where it runs.
        WriteBytes(Program(), "#!/bin/sh\n[ -z \"$KELVO_TEST_WATCH\" ] || " + std::string(ListingCommand) +
                                  " > \"$KELVO_TEST_RECORD.after\"\npwd -P > \"$KELVO_TEST_RECORD\"\n");
        WriteBytes(dir_.path() / "kelvo-notice", "#!/bin/sh\necho \"$1|$2\" >> \"$KELVO_TEST_RECORD.notice\"\n");
        WriteBytes(Bin() / "sha256sum",
                   "#!/bin/sh\necho \"$2\" >> \"$KELVO_TEST_RECORD.hashed\"\nexec /usr/bin/sha256sum \"$@\"\n");
        for (const fs::path& p : {Program(), dir_.path() / "kelvo-notice", Bin() / "sha256sum"})
            fs::permissions(p, fs::perms::owner_all);
        WriteBytes(Shipped() / "help.htm", HelpText);
    }

    fs::path Home() const { return dir_.path() / "home"; }
    fs::path Shipped() const { return dir_.path() / "shipped"; }
    fs::path Program() const { return dir_.path() / "program"; }
    fs::path Work() const { return Home() / ".local/share/kelvo"; }
    fs::path Bin() const { return dir_.path() / "bin"; }

    // The launcher with only the variables it is meant to see, plus `extra`. With `inNamespace`,
    // it runs in a mount namespace of its own as an unprivileged user (unshare -rm), after that
    // shell script has run there with $W set to the learner's folder; the folder is listed
    // (KELVO_TEST_WATCH) before the launcher starts and when the program starts.
    Outcome Start(const std::vector<std::string>& extra = {}, const std::string& inNamespace = "") const {
        const fs::path record = dir_.path() / "started-in", err = dir_.path() / "stderr";
        for (const char* suffix : {"", ".notice", ".hashed", ".before", ".after"})
            fs::remove(record.string() + suffix);
        std::vector<std::string> env{"HOME=" + Home().string(), "PATH=" + Bin().string() + ":/usr/bin:/bin",
                                     "KELVO_DATA_DIR=" + Shipped().string(),
                                     "KELVO_PROGRAM=" + Program().string(),
                                     "KELVO_TEST_RECORD=" + record.string()};
        if (!inNamespace.empty()) env.push_back("KELVO_TEST_WATCH=" + Work().string());
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string script = "W=\"$KELVO_TEST_WATCH\"\n" + inNamespace + "\n" + ListingCommand +
                                   " > \"$KELVO_TEST_RECORD.before\" && exec \"$0\"";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            if (inNamespace.empty()) {
                char* argv[] = {const_cast<char*>(KELVO_LAUNCHER), nullptr};
                ::execve(argv[0], argv, envp.data());
            } else {
                char* argv[] = {const_cast<char*>("/usr/bin/unshare"), const_cast<char*>("-rm"),
                                const_cast<char*>("/bin/sh"), const_cast<char*>("-ec"),
                                const_cast<char*>(script.c_str()), const_cast<char*>(KELVO_LAUNCHER), nullptr};
                ::execve(argv[0], argv, envp.data());
            }
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = ReadBytes(err);
        r.startedIn = Chomp(ReadBytes(record));
        r.notices = ReadBytes(record.string() + ".notice");
        r.hashed = ReadBytes(record.string() + ".hashed");
        r.watchedBefore = ReadBytes(record.string() + ".before");
        r.watchedAfter = ReadBytes(record.string() + ".after");
        return r;
    }

    // Whether this machine lets an unprivileged user have a mount namespace of its own.
    static bool NamespacesAllowed() {
        return std::system("/usr/bin/unshare -rm /bin/true >/dev/null 2>&1") == 0;
    }

    void StartOk() const {
        const Outcome r = Start();
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.startedIn, fs::canonical(Work()).string());
    }

    // Every entry in the watched folder with its size, modification time and content (the folder's
    // own time is left out: a trial file may come and go).
    static constexpr const char* ListingCommand =
        "(cd \"$KELVO_TEST_WATCH\" && find . -mindepth 1 -printf '%p %s %T@ %y\\n' | LC_ALL=C sort && "
        "find . -type f -exec /usr/bin/sha256sum {} + | LC_ALL=C sort)";

private:
    TempDir dir_;
};

// What the learner's folder holds of one shipped file after a start, from what an earlier start
// copied, what the learner did since and what is shipped now.
struct UpdateCase {
    const char* name;
    bool earlierStart;                   // an earlier start copied OldText and recorded it
    std::optional<std::string> before;   // the learner's P0 now; nothing: no such file
    std::string shippedNow;
    std::string expected;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class LauncherUpdate : public testing::TestWithParam<UpdateCase> {};

TEST_P(LauncherUpdate, KeepsOrReplacesTheLearnersCopy) {
    const UpdateCase& c = GetParam();
    Launcher l;
    if (c.earlierStart) {
        WriteBytes(l.Shipped() / "P0", OldText);
        l.StartOk();
    }
    fs::create_directories(l.Work());
    if (c.before)
        WriteBytes(l.Work() / "P0", *c.before);
    else
        fs::remove(l.Work() / "P0");
    WriteBytes(l.Shipped() / "P0", c.shippedNow);

    l.StartOk();
    EXPECT_EQ(ReadBytes(l.Work() / "P0"), c.expected);
    EXPECT_EQ(ReadBytes(l.Work() / "help.htm"), HelpText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherUpdate,
    testing::Values(
        UpdateCase{"MissingIsCopied", false, std::nullopt, NewText, NewText},
        UpdateCase{"DeletedIsCopiedAgain", true, std::nullopt, NewText, NewText},
        UpdateCase{"UntouchedCopyIsUpdated", true, OldText, NewText, NewText},
        UpdateCase{"UntouchedCopyOfTheSameVersionStays", true, OldText, OldText, OldText},
        UpdateCase{"EditedCopyIsKept", true, EditedText, NewText, EditedText},
        UpdateCase{"EmptiedCopyIsKept", true, "", NewText, ""},
        UpdateCase{"FileFromBeforeAnyRecordIsKept", false, OldText, NewText, OldText},
        UpdateCase{"FileFromBeforeAnyRecordEqualToTheShippedOneStays", false, NewText, NewText, NewText}),
    [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// Several releases in a row: a copy the learner has brought up to date by hand counts as
// untouched again, an edit stops all updates of that file, and the learner's own files and
// the other shipped files are never in the way.
TEST(Launcher, FollowsReleasesUntilTheLearnerEditsAFile) {
    Launcher l;
    WriteBytes(l.Shipped() / "P0", OldText);
    WriteBytes(l.Shipped() / "P1", OldText);
    l.StartOk();
    WriteBytes(l.Work() / "Notepad.txt", "notes\r\n");
    WriteBytes(l.Work() / "Kelvoinit.txt", "1\r\n5\r\n14\r\n800\r\n1\r\n");

    WriteBytes(l.Shipped() / "P0", NewText);
    WriteBytes(l.Shipped() / "P1", NewText);
    l.StartOk();
    EXPECT_EQ(ReadBytes(l.Work() / "P0"), NewText);
    EXPECT_EQ(ReadBytes(l.Work() / "P1"), NewText);

    WriteBytes(l.Work() / "P1", EditedText);
    const std::string newest = "CQ CQ DE NEWEST\r\n";
    WriteBytes(l.Shipped() / "P0", newest);
    WriteBytes(l.Shipped() / "P1", newest);
    l.StartOk();
    EXPECT_EQ(ReadBytes(l.Work() / "P0"), newest);
    EXPECT_EQ(ReadBytes(l.Work() / "P1"), EditedText);

    // Put back as it was copied, the file follows the releases again.
    WriteBytes(l.Work() / "P1", NewText);
    l.StartOk();
    EXPECT_EQ(ReadBytes(l.Work() / "P1"), newest);

    EXPECT_EQ(ReadBytes(l.Work() / "Notepad.txt"), "notes\r\n");
    EXPECT_EQ(ReadBytes(l.Work() / "Kelvoinit.txt"), "1\r\n5\r\n14\r\n800\r\n1\r\n");
}

// The program opens "P0" as "p0" when only that exists: the learner's "p0" is their P0, and a
// shipped copy beside it would hide it.
TEST(Launcher, AFileInOtherLetterCaseIsTheLearners) {
    Launcher l;
    WriteBytes(l.Shipped() / "P0", NewText);
    fs::create_directories(l.Work());
    WriteBytes(l.Work() / "p0", EditedText);
    l.StartOk();
    EXPECT_FALSE(fs::exists(l.Work() / "P0"));
    EXPECT_EQ(ReadBytes(l.Work() / "p0"), EditedText);
    EXPECT_EQ(ReadBytes(l.Work() / "help.htm"), HelpText);
}

// Where the learner's folder is, by the base directory rules; a relative XDG_DATA_HOME is ignored.
TEST(Launcher, StartsTheProgramInTheLearnersFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string folder;  // below the scratch home
    };
    const std::vector<Case> cases{
        {"default", {}, ".local/share/kelvo"},
        {"XDG_DATA_HOME", {"XDG_DATA_HOME=@/data"}, "data/kelvo"},
        {"relative XDG_DATA_HOME", {"XDG_DATA_HOME=data"}, ".local/share/kelvo"},
        {"empty XDG_DATA_HOME", {"XDG_DATA_HOME="}, ".local/share/kelvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launcher l;
        WriteBytes(l.Shipped() / "P0", NewText);
        std::vector<std::string> env;
        for (std::string e : c.env) {
            if (const auto at = e.find('@'); at != std::string::npos) e.replace(at, 1, l.Home().string());
            env.push_back(e);
        }
        const Outcome r = l.Start(env);
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path folder = l.Home() / c.folder;
        EXPECT_EQ(r.startedIn, fs::canonical(folder).string());
        EXPECT_EQ(ReadBytes(folder / "P0"), NewText);
        EXPECT_EQ(ReadBytes(folder / "help.htm"), HelpText);
    }
}

// When the shipped files or the program are not there, the launcher says so and starts nothing.
TEST(Launcher, ReportsWhatIsMissingAndStartsNothing) {
    Launcher l;
    fs::remove_all(l.Shipped());
    const Outcome r = l.Start();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("kelvo: the practice texts and help page are missing: no folder " + l.Shipped().string()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.startedIn, "");
    EXPECT_EQ(r.notices, "");
    EXPECT_FALSE(fs::exists(l.Work()));
}

// A learner's folder that cannot be written: the program starts all the same, in the shipped
// folder, after one notice naming the folder and the reason; nothing in the folder changes.
TEST(Launcher, StartsFromTheShippedFilesWhenTheFolderCannotBeWritten) {
    struct Case {
        const char* name;
        const char* mount;  // run in the launcher's own mount namespace; empty: none needed
        const char* reason;
    };
    const Case cases[] = {
        // The folder's place is taken by a file (any user can arrange that).
        {"blocked by a file", "", "Not a directory"},
        // A home mounted read-only.
        {"read-only", "mount --bind -o ro \"$W\" \"$W\"", "Read-only file system"},
        // A full disk: a small file system with the learner's files on it, filled up.
        {"full",
         "cp -a \"$W\" \"$W.seed\" && mount -t tmpfs -o size=256k kelvo-full \"$W\" && "
         "cp -a \"$W.seed/.\" \"$W/\" && (dd if=/dev/zero of=\"$W/filler\" bs=4k 2>/dev/null || true)",
         "No space left on device"},
    };
    std::string notRun;  // cases this machine cannot stage
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.mount && !Launcher::NamespacesAllowed()) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.name;
            continue;
        }
        Launcher l;
        WriteBytes(l.Shipped() / "P0", NewText);
        // An earlier start, then the learner's own settings and notes and an edited text.
        l.StartOk();
        WriteBytes(l.Work() / "Kelvoinit.txt", "1\r\n5\r\n14\r\n800\r\n1\r\n");
        WriteBytes(l.Work() / "Notepad.txt", "notes\r\n");
        WriteBytes(l.Work() / "P0", EditedText);
        WriteBytes(l.Shipped() / "P0", OldText);  // and a new release, which would update nothing
        std::vector<std::string> env;
        fs::path folder = l.Work();
        if (!*c.mount) {
            WriteBytes(l.Home() / "blocked", "a file where a folder should be");
            env.push_back("XDG_DATA_HOME=" + (l.Home() / "blocked").string());
            folder = l.Home() / "blocked/kelvo";
        }
        const std::string before = ReadBytes(l.Work() / "P0");
        const Outcome r = l.Start(env, c.mount);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.startedIn, fs::canonical(l.Shipped()).string());
        EXPECT_EQ(r.notices, folder.string() + "|" + c.reason + "\n");
        if (*c.mount) {
            EXPECT_NE(r.watchedBefore, "");
            EXPECT_EQ(r.watchedAfter, r.watchedBefore);  // as the program finds it: untouched
        }
        EXPECT_EQ(ReadBytes(l.Work() / "P0"), EditedText);
        EXPECT_EQ(ReadBytes(l.Work() / "Notepad.txt"), "notes\r\n");
        EXPECT_EQ(ReadBytes(l.Shipped() / "P0"), OldText);
    }
    // Said, not passed over in silence: a machine without unprivileged mount namespaces (unshare
    // -rm) cannot stage a read-only or full folder.
    if (!notRun.empty()) GTEST_SKIP() << "no unprivileged mount namespace here; not run: " << notRun;
}

// An installation that did not change since the last start is neither hashed nor written again;
// a change on either side (a copy deleted or edited by the learner, a new release) is seen.
TEST(Launcher, DoesTheWorkOnlyWhenTheFilesChanged) {
    Launcher l;
    WriteBytes(l.Shipped() / "P0", OldText);
    WriteBytes(l.Shipped() / "P1", OldText);
    Outcome r = l.Start();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.hashed, "");  // the first start copies and records

    const auto state = [&] {
        // Every entry of the folder by name, size, inode and times: any write shows.
        std::string text;
        for (const auto& e : fs::directory_iterator(l.Work())) {
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            text += e.path().filename().string() + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_ino) +
                    " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
        }
        struct stat folder {};
        ::stat(l.Work().c_str(), &folder);
        return text + std::to_string(folder.st_mtim.tv_sec) + "." + std::to_string(folder.st_mtim.tv_nsec);
    };
    const std::string after = state();
    for (int start = 0; start < 2; ++start) {
        r = l.Start();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.startedIn, fs::canonical(l.Work()).string());
        EXPECT_EQ(r.hashed, "");
        EXPECT_EQ(state(), after);
    }

    // The learner deletes a copy: it comes back.
    fs::remove(l.Work() / "P1");
    l.StartOk();
    EXPECT_EQ(ReadBytes(l.Work() / "P1"), OldText);
    // The learner edits one: kept, and then nothing is hashed again.
    WriteBytes(l.Work() / "P1", EditedText);
    r = l.Start();
    EXPECT_NE(r.hashed, "");
    r = l.Start();
    EXPECT_EQ(r.hashed, "");
    // A new release of the same size: the untouched copy follows it, the edited one stays.
    WriteBytes(l.Shipped() / "P0", NewText);
    WriteBytes(l.Shipped() / "P1", NewText);
    r = l.Start();
    EXPECT_NE(r.hashed, "");
    EXPECT_EQ(ReadBytes(l.Work() / "P0"), NewText);
    EXPECT_EQ(ReadBytes(l.Work() / "P1"), EditedText);
    EXPECT_EQ(l.Start().hashed, "");
}

}  // namespace
}  // namespace kelvo
