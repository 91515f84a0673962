// The folder of saves: steps of several files that are all or nothing across a crash, the
// backups, the temporary names, the writer that merges steps and tries failed ones again, and
// the lock that keeps a second copy of the game out.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/FolderLock.h"
#include "engine/core/SaveFolder.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/Utf8.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The temporary stream closes at the end of the statement, so the bytes can be read back on the
// next line. An existing file is replaced.
void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Compared as a whole set, so a leftover temporary file or journal fails a test just as a missing
// file does.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class SaveFolderTest : public ::testing::Test {
  protected:
    // The hooks are static and shared by all SaveFolder objects. Clearing them here, even after a
    // failed ASSERT, keeps one test's faults out of the next.
    ~SaveFolderTest() override { SaveFolder::SetHooks({}); }
    TempDir dir;
    // Built from dir's path, so it must stay declared after dir.
    SaveFolder folder{dir.path()};
};

TEST_F(SaveFolderTest, TheOldVersionBecomesTheBackupOnlyOnceTheNewOneIsInPlace) {
    // Commit returns the failure, so an empty result means success. Nothing was there before,
    // hence no .bak yet.
    ASSERT_FALSE(folder.Commit({{"a.json", "one"}}));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.json"}));
    ASSERT_FALSE(folder.Commit({{"a.json", "two"}}));
    EXPECT_EQ(Read(dir.path() / "a.json"), "two");
    EXPECT_EQ(Read(dir.path() / "a.json.bak"), "one");

    SaveFolder::Hooks hooks;
    // A non-zero result is the error code the write fails with; 0 lets it go through.
    hooks.failWrite = [](const fs::path&) { return ENOSPC; };
    SaveFolder::SetHooks(hooks);
    auto failure = folder.Commit({{"a.json", "three"}});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, ENOSPC);
    // Both files are as before: had the backup been made ahead of the new bytes, a.json.bak would
    // now hold "two" and "one" would be lost.
    EXPECT_EQ(Read(dir.path() / "a.json"), "two");
    EXPECT_EQ(Read(dir.path() / "a.json.bak"), "one");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.json", "a.json.bak"}));
}

TEST_F(SaveFolderTest, AStepOfSeveralFilesFailsWhole) {
    ASSERT_FALSE(folder.Commit({{"a", "a1"}, {"b", "b1"}}));
    SaveFolder::Hooks hooks;
    // Matches the prefix "b." and not "b", because the bytes first go to a temporary file named
    // like b.77-2.tmp. Only the second file fails, after a's new bytes may already have been
    // written.
    hooks.failWrite = [](const fs::path& p) { return p.filename().string().rfind("b.", 0) == 0 ? EIO : 0; };
    SaveFolder::SetHooks(hooks);
    EXPECT_TRUE(folder.Commit({{"a", "a2"}, {"b", "b2"}}));
    EXPECT_EQ(Read(dir.path() / "a"), "a1");
    EXPECT_EQ(Read(dir.path() / "b"), "b1");
    // Temporary files of the abandoned step, a's included, have to be gone too.
    for (auto& name : Names(dir.path())) EXPECT_FALSE(Files::IsTemporaryName(name)) << name;
}

// A crash after the journal was written but before the files were renamed: opening the folder
// again finishes the step; a crash before the journal leaves the old files and no leftovers.
TEST_F(SaveFolderTest, RecoveryFinishesAStepWhoseJournalWasWrittenAndDropsOneWithout) {
    ASSERT_FALSE(folder.Commit({{"a", "a1"}, {"b", "b1"}}));
    // What the disk holds just after the journal's rename of a step {a2, b2}.
    const std::string ta = "a.77-1.tmp", tb = "b.77-2.tmp";
    Write(dir.path() / ta, "a2");
    Write(dir.path() / tb, "b2");
    // A journal is a header line, then one line for each file with its temporary name, a tab and
    // its final name, then "end".
    Write(dir.path() / SaveFolder::kJournal, "foodstall journal 1\n" + ta + "\ta\n" + tb + "\tb\nend\n");
    // A new object on the same path plays the part of the next start of the game.
    SaveFolder(dir.path()).Recover();
    EXPECT_EQ(Read(dir.path() / "a"), "a2");
    EXPECT_EQ(Read(dir.path() / "b"), "b2");
    // A step finished by recovery leaves backups just as a normal commit does.
    EXPECT_EQ(Read(dir.path() / "a.bak"), "a1");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a", "a.bak", "b", "b.bak"}));

    // Just before the journal: temporary files only.
    Write(dir.path() / "a.77-3.tmp", "a3");
    // The journal still has its own temporary name, so the step never became valid; recovery
    // removes it along with a's new bytes, although its content is complete.
    Write(dir.path() / "saves.journal.77-4.tmp", "foodstall journal 1\na.77-3.tmp\ta\nend\n");
    SaveFolder(dir.path()).Recover();
    EXPECT_EQ(Read(dir.path() / "a"), "a2");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a", "a.bak", "b", "b.bak"}));
}

// A journal is followed only to rename our own temporary files onto files of this folder.
TEST_F(SaveFolderTest, AJournalNamingAnythingElseIsIgnored) {
    Write(dir.path() / "a", "a1");
    Write(dir.path() / "x.1-1.tmp", "evil");
    // In turn: a source outside the folder, a target outside it, a temporary file made for x but
    // aimed at a, and a source that is no temporary file. The third shows that both names must
    // belong together.
    for (const std::string& entries :
         {std::string("../a.1-1.tmp\ta\n"), std::string("x.1-1.tmp\t/etc/passwd\n"), std::string("x.1-1.tmp\ta\n"),
          std::string("a\tx\n")}) {
        SCOPED_TRACE(entries);
        // Written anew each round, since recovery clears temporary files away.
        Write(dir.path() / "x.1-1.tmp", "evil");
        Write(dir.path() / SaveFolder::kJournal, "foodstall journal 1\n" + entries + "end\n");
        SaveFolder(dir.path()).Recover();
        EXPECT_EQ(Read(dir.path() / "a"), "a1");
        // A refused journal is deleted as well, so it is not met again at the next opening.
        EXPECT_FALSE(fs::exists(dir.path() / SaveFolder::kJournal));
    }
}

TEST_F(SaveFolderTest, TemporaryNamesAreUniqueAndRecognised) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        // The path is the same all 100 times, so the names must differ through their added part
        // alone.
        std::string name = Files::TemporaryPathFor(dir.path() / "gameData_v5.json").filename().string();
        EXPECT_TRUE(Files::IsTemporaryName(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    // The accepted form is a name, a dot, digits, a dash, digits and ".tmp". The list leaves out
    // one piece at a time; ".1-2.tmp" lacks the name in front.
    for (const char* other : {"gameData_v5.json", "a.tmp", "a.1.tmp", "a.-1.tmp", "a.1-.tmp", ".1-2.tmp", "x.bak"})
        EXPECT_FALSE(Files::IsTemporaryName(other)) << other;
}

// Steps that wait merge: each file is written once with its latest bytes, files in the order
// they were first asked for; a failed step waits and goes out, merged, on the next try.
TEST_F(SaveFolderTest, TheWriterMergesWaitingStepsAndTriesFailedOnesAgain) {
    // The writer with a thread and the one without must give the same results for the same calls.
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded);
        auto shared = std::make_shared<SaveFolder>(dir.path());
        auto writer = threaded ? SaveWriter::Threaded(shared) : SaveWriter::Inline(shared);
        std::vector<std::vector<std::string>> steps;
        SaveFolder::Hooks hooks;
        hooks.onStep = [&](const std::vector<SaveChange>& step) {
            std::vector<std::string> names;
            for (auto& c : step) names.push_back(c.name + "=" + c.bytes);
            steps.push_back(names);
        };
        hooks.failWrite = [](const fs::path&) { return ENOSPC; };
        SaveFolder::SetHooks(hooks);
        writer->Submit({{"a", "1"}});
        // Flush reports false when the step could not be written, but the step stays queued for
        // the next try.
        EXPECT_FALSE(writer->Flush());
        EXPECT_EQ(writer->GetStatus().failure->code, ENOSPC);
        writer->Submit({{"b", "1"}, {"a", "2"}});
        writer->Submit({{"c", "1"}});
        hooks.failWrite = nullptr;
        SaveFolder::SetHooks(hooks);
        EXPECT_TRUE(writer->Flush());
        // The successful retry also clears the failure that was reported before.
        EXPECT_FALSE(writer->GetStatus().failure);
        // a was asked for first, in the step that failed, so it stays in front of b but carries
        // its later value 2.
        EXPECT_EQ(steps.back(), (std::vector<std::string>{"a=2", "b=1", "c=1"}));
        EXPECT_EQ(Read(dir.path() / "a"), "2");
        // onStep refers to this round's steps, which is destroyed before the writer, so the hooks
        // are removed first. The folder is then emptied for the next round.
        SaveFolder::SetHooks({});
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
    }
}

TEST(FolderLockTest, ASecondHolderIsRefusedWithTheFolderNamedUntilTheFirstLetsGo) {
    TempDir dir;
    std::string error;
    auto first = FolderLock::Acquire(dir.path(), error);
    ASSERT_NE(first, nullptr) << error;
    // The lock refuses a second holder even within one process, so the process named in the
    // message is this one.
    auto second = FolderLock::Acquire(dir.path(), error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
    EXPECT_NE(error.find("in use by another running copy of the game (process " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << error;
    // Releasing the first lock makes the folder available again straight away.
    first.reset();
    EXPECT_NE(FolderLock::Acquire(dir.path(), error), nullptr);
}

TEST(WritableFolderTest, AFolderThatCannotHoldFilesIsReported) {
    TempDir dir;
    std::string error;
    // Missing parent folders are made as well, and the check leaves no file of its own behind.
    EXPECT_TRUE(Files::CheckWritableFolder(dir.path() / "new" / "saves", error)) << error;
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "saves"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "new" / "saves"));
    Write(dir.path() / "file", "x");
    EXPECT_FALSE(Files::CheckWritableFolder(dir.path() / "file", error));
    EXPECT_EQ(error, "the data folder " + (dir.path() / "file").string() + " is not a folder");
    // A regular file stands in the middle of this path, so the folder cannot be created, which
    // gives a different message from the case above.
    EXPECT_FALSE(Files::CheckWritableFolder(dir.path() / "file" / "saves", error));
    EXPECT_NE(error.find("cannot make the data folder"), std::string::npos) << error;
}

TEST(Utf8Test, BadSequencesAreReplacedOneForEachMaximalPart) {
    struct Case {
        std::string in, out;
        // The number of replacements made, and the byte offset of the first bad sequence in the
        // input.
        std::size_t count, at;
    } cases[] = {
        {"奶茶", "奶茶", 0, 0},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b", 1, 1},
        {"\xE5\xA5", "\xEF\xBF\xBD", 1, 0},                                  // cut off at the end
        {"\xE5\xA5x\xC0\xAF", "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD", 3, 0},  // overlong: two
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3, 0},       // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4, 0},  // beyond U+10FFFF
    };
    for (auto& c : cases) {
        // Repair changes its argument in place, so it works on a copy.
        std::string text = c.in;
        // A value no case expects, so a missing write shows up. It is compared only when something
        // was replaced.
        std::size_t at = 99;
        EXPECT_EQ(Utf8::Repair(text, &at), c.count);
        EXPECT_EQ(text, c.out);
        EXPECT_TRUE(Utf8::IsValid(text));
        if (c.count) {
            EXPECT_EQ(at, c.at);
        }
    }
}

}  // namespace
