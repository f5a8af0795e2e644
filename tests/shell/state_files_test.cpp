/*
 * Tests for saving and restoring the settings and machine-state files through StateFiles::Save and
 * StateFiles::Restore, each in a fresh temporary folder. The state both calls read and write lives
 * in globals (Settings_Vars, Global_Variables, Calculator), so the fixture resets them before and
 * after every test and between a save and the restore that follows it. A file that cannot be used
 * is kept beside it as a copy whose name holds "(unreadable", and the Restored value from Restore,
 * with its notes and keepMemory flag, is handed back to Save at the quit. The last test runs the
 * whole start and quit through the ShellTest fixture instead.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>

#include "engine/calculator.h"
#include "engine/entry.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "shell/data_files.h"
#include "shell/machine_state_file.h"
#include "shell/settings_file.h"
#include "shell/state_files.h"
#include "shell_fixture.h"
#include "support/file_size_limit.h"

namespace {

class StateFilesTest : public ::testing::Test {
  protected:
    // A new empty folder for each test, removed with the fixture, so no file outlives the test
    // that wrote it.
    QTemporaryDir folder;

    // Reset runs on both sides because the state is global: whatever one test leaves would
    // otherwise be the next test's starting state.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Known starting values: default settings, trace off, scale 0.3 and cleared memory, so any
    // other value found after a restore can only have come from the files.
    static void Reset() {
        Settings_Vars::InitSettings();
        Settings_Vars::bTrace = false;
        Global_Variables::scrScale = 0.3;
        Calculator::InitMemory();
    }

    QString Path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }

    // Writes the bytes exactly as given, replacing any file of that name; an ASSERT failing here
    // leaves only this helper, not the test.
    void Put(const char* name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty bytes.
    QByteArray Get(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The copies kept beside the files, by name.
    QStringList KeptCopies() const {
        // Sorted by name, so the first entry is the same on every call; each row below clears the
        // copies first so that at most one is ever there.
        return QDir(folder.path()).entryList({QStringLiteral("* (unreadable *)*")}, QDir::Files, QDir::Name);
    }

    static QByteArray GoodMemory() {
        Calculator::InitMemory();
        Calculator::Stk[1] = 42.5;
        Calculator::StoReg[3] = 7;
        Calculator::PrgLst[1] = "36";
        const QByteArray text = MachineStateFile::Write();
        Calculator::InitMemory();
        return text;
    }
};

} // namespace

TEST_F(StateFilesTest, SavedStateComesBackAtTheNextStart) {
    Settings_Vars::nDigits = 12;
    Global_Variables::scrScale = 0.5;
    Calculator::Stk[1] = -1.25e-17;
    Calculator::PrgLst[3] = "44|10|5";
    // Save returns the failure messages, so an empty list means both files were written; a default
    // Restored asks it to keep nothing.
    EXPECT_TRUE(StateFiles::Save(folder.path(), {}).isEmpty());

    // Clears the globals so that the values compared below can only have come from the files.
    Reset();
    const StateFiles::Restored restored = StateFiles::Restore(folder.path());
    EXPECT_TRUE(restored.notes.isEmpty()) << restored.notes.join('\n').toStdString();
    EXPECT_EQ(Settings_Vars::nDigits, 12);
    EXPECT_EQ(Global_Variables::scrScale, 0.5);
    EXPECT_EQ(Calculator::Stk[1], -1.25e-17);
    EXPECT_EQ(Calculator::PrgLst[3], "44|10|5");
    EXPECT_TRUE(KeptCopies().isEmpty());
}

// 1 ENTER 2 ENTER, quit, start, 5: the 5 replaces X as it does without the
// restart (5, 2, 1, 0), and after a number or a result it lifts.
TEST_F(StateFilesTest, TheStackLiftSurvivesARestart) {
    const struct {
        const char* rule;
        bool lift;
    } cases[] = {
        {"after ENTER the next number replaces X", false},
        {"after a result the next number lifts", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Reset();
        // Element 1 is X, so this is X 2, Y 2, Z 1, T 0, the stack after 1 ENTER 2 ENTER.
        Calculator::Stk = {0, 2, 2, 1, 0};
        // False is the state right after ENTER; true is the state after a result.
        Calculator::bLift = c.lift;
        EXPECT_TRUE(StateFiles::Save(folder.path(), {}).isEmpty());

        Reset();
        EXPECT_TRUE(StateFiles::Restore(folder.path()).notes.isEmpty());
        EXPECT_EQ(Calculator::bLift, c.lift);
        // Traced: with no lift the 5 replaces X, giving 5, 2, 1, 0; with lift the stack first
        // moves up to 2, 2, 2, 1 and then X becomes 5, giving 5, 2, 2, 1.
        Calculator::Key0_9(5);
        EXPECT_EQ(Calculator::Stk[1], 5);
        EXPECT_EQ(Calculator::Stk[2], 2);
        EXPECT_EQ(Calculator::Stk[3], c.lift ? 2 : 1);
        EXPECT_EQ(Calculator::Stk[4], c.lift ? 1 : 0);
    }
}

TEST_F(StateFilesTest, AHostileMemoryFileIsKeptByteForByteAndNeverReplacedUnseen) {
    // The size limit is a parameter: a file need only be one byte over it,
    // and the other rows stay well under it.
    constexpr qint64 kLimit = 256 * 1024;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", GoodMemory().left(300)},
        {"top-level array", "[" + GoodMemory() + "]"},
        {"null", "null"},
        {"deep nesting", QByteArray(100000, '[')},
        {"invalid UTF-8", "{\"Stk-X\":1,\"PRG-001\":\"\xFF\xFE\"}"},
        {"number out of range", "{\"Stk-X\":1e999}"},
        {"wrong types", "{\"Stk-X\":\"12\",\"REG-03\":7}"},
        {"one byte over the size limit", QByteArray(kLimit + 1, ' ')},
    };
    // Removes the copy left by the previous row, so the single copy counted below belongs to this
    // row's bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& kept : KeptCopies()) {
            QFile::remove(QDir(folder.path()).filePath(kept));
        }
        Put(MachineStateFile::kFileName, c.bytes);
        Reset();
        Calculator::StoReg[3] = 0;
        // The limit passed in lets the oversize row be only 256 KiB plus one byte.
        const StateFiles::Restored restored = StateFiles::Restore(folder.path(), kLimit);
        ASSERT_EQ(restored.notes.size(), 1);
        // False because the bad file was copied away, so the quit may replace it; the test at the
        // end of this file shows a true flag keeping the file.
        EXPECT_FALSE(restored.keepMemory);
        ASSERT_EQ(KeptCopies().size(), 1);
        // The one note names the copy, so the user can find the old file.
        EXPECT_TRUE(restored.notes[0].contains(KeptCopies()[0]));
        EXPECT_EQ(Get(QDir(folder.path()).filePath(KeptCopies()[0])), c.bytes);
        // Shut-down writes a fresh file; the copy stays.
        EXPECT_TRUE(StateFiles::Save(folder.path(), restored).isEmpty());
        EXPECT_EQ(Get(QDir(folder.path()).filePath(KeptCopies()[0])), c.bytes);
    }
}

TEST_F(StateFilesTest, AMemberOfTheWrongTypeStillRestoresTheRest) {
    // "Stk-X" holds a text where a number belongs; "REG-03" holds a number.
    Put(MachineStateFile::kFileName, R"({"Stk-X":"12","REG-03":7})");
    const StateFiles::Restored restored = StateFiles::Restore(folder.path());
    EXPECT_EQ(Calculator::StoReg[3], 7);
    EXPECT_EQ(Calculator::Stk[1], 0);
    ASSERT_EQ(restored.notes.size(), 1);
    EXPECT_TRUE(restored.notes[0].contains("Stk-X"));
}

TEST_F(StateFilesTest, ANaNIsRefusedLikeAWrongTypeWhileInfinityAndMinusZeroAreTaken) {
    Put(MachineStateFile::kFileName,
        R"({"TYPE":"MEMORY","Stk-X":"NaN","Stk-Y":2,"REG-01":"NaN","Fin-PV":"Infinity","Stk-Z":"-0.0"})");
    const StateFiles::Restored restored = StateFiles::Restore(folder.path());
    // A NaN, like a text of the wrong type, leaves its cell 0 and is named in the single note,
    // along with the other refused member.
    EXPECT_EQ(Calculator::Stk[1], 0);
    EXPECT_EQ(Calculator::Stk[2], 2);
    EXPECT_EQ(Calculator::StoReg[1], 0);
    EXPECT_EQ(Calculator::Fin->PV, std::numeric_limits<double>::infinity());
    // signbit is needed because -0.0 compares equal to 0, so an equality test could not tell the
    // two apart.
    EXPECT_TRUE(std::signbit(Calculator::Stk[3]));
    ASSERT_EQ(restored.notes.size(), 1);
    EXPECT_TRUE(restored.notes[0].contains("Stk-X"));
    EXPECT_TRUE(restored.notes[0].contains("REG-01"));
    // The next quit writes the cells as the numbers they now hold.
    EXPECT_TRUE(StateFiles::Save(folder.path(), restored).isEmpty());
    const QByteArray saved =
        Get(QDir(folder.path()).filePath(QString::fromLatin1(MachineStateFile::kFileName)));
    EXPECT_FALSE(saved.contains("NaN")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(R"("Stk-X":0.0)")) << saved.toStdString();
}

// A number no double holds would make the JSON reader refuse the whole
// file: it is refused alone, named in the note, its cell left 0, and the
// rest comes back. Numbers a double holds, and texts that look like
// numbers, are taken as they are.
TEST_F(StateFilesTest, ANumberNoDoubleHoldsIsPassedOverAndNamedWhileTheRestComesBack) {
    // named is the member the note must mention, and a row with nothing named expects no note at
    // all; x is what X must hold after the restore.
    const struct {
        const char* rule;
        const char* text;
        const char* named; // in the note; empty: no note
        double x;
    } cases[] = {
        {"beyond the largest double", R"({"Stk-X":1e999,"Stk-Y":3,"REG-01":4})", "Stk-X", 0},
        {"beyond the most negative double", R"({"Stk-Y":3,"REG-01":4,"Stk-X":-1e999})", "Stk-X", 0},
        {"just past the largest double, so infinite",
         R"({"Stk-Y":3,"Stk-X":1.7976931348623159e308,"REG-01":4})", "Stk-X", 0},
        {"too small to be anything but 0", R"({"Stk-Y":3,"REG-01":4,"Fin-PV":1e-999})", "Fin-PV", 0},
        {"in a register, beside a number in range",
         R"({"Stk-X":1e300,"Stk-Y":3,"REG-01":4,"REG-02":-2E+400})", "REG-02", 1e300},
        {"the largest double is taken", R"({"Stk-X":1.7976931348623157e308,"Stk-Y":3,"REG-01":4})", "",
         1.7976931348623157e308},
        {"the smallest subnormal is taken", R"({"Stk-X":4.9e-324,"Stk-Y":3,"REG-01":4})", "", 4.9e-324},
        {"after a text that ends in a backslash", R"({"TYPE":"x\\","Stk-Y":3,"REG-01":4,"Stk-X":1e999})",
         "Stk-X", 0},
        {"a text that spells one is a text", R"({"TYPE":"1e999 \" 1e999","Stk-Y":3,"REG-01":4,"Stk-X":2})",
         "", 2},
    };
    // Y = 3, register 1 = 4 and PV = 0 must come back in every row, wherever the bad number sits
    // in the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        for (const QString& kept : KeptCopies()) {
            QFile::remove(QDir(folder.path()).filePath(kept));
        }
        Put(MachineStateFile::kFileName, c.text);
        Reset();
        const StateFiles::Restored restored = StateFiles::Restore(folder.path());
        EXPECT_EQ(Calculator::Stk[1], c.x);
        EXPECT_EQ(Calculator::Stk[2], 3);
        EXPECT_EQ(Calculator::StoReg[1], 4);
        EXPECT_EQ(Calculator::Fin->PV, 0);
        // The second group of rows checks that the scan for such numbers skips texts: a text
        // ending in an escaped backslash still ends at its quote, and digits inside a text with an
        // escaped quote are not read as a number.
        if (*c.named == '\0') {
            EXPECT_TRUE(restored.notes.isEmpty()) << restored.notes.join('\n').toStdString();
        } else {
            ASSERT_EQ(restored.notes.size(), 1);
            EXPECT_TRUE(restored.notes[0].contains(QString::fromLatin1(c.named)))
                << restored.notes[0].toStdString();
            // Even a single refused member makes the file as it was get kept beside the new one.
            EXPECT_EQ(KeptCopies().size(), 1) << "the file is kept as it was";
        }
    }
}

// A settings member that could not be used keeps its default and is named
// in the note; the others come back and the next quit writes them, while the
// file as it was is kept beside it.
TEST_F(StateFilesTest, ASettingsMemberThatCannotBeUsedIsNamedAndTheRestComesBack) {
    const struct {
        const char* rule;
        const char* text;
        // Every name listed must appear in the one note; names of no setting are matched by exact
        // case, so "decs" is refused while "DECS" is taken.
        std::vector<const char*> named;
    } cases[] = {
        {"a number no double holds", R"({"NDIG":1e999,"DECS":5,"KEQU":"48=0"})", {"NDIG"}},
        {"a text for a count", R"({"NDIG":"NaN","DECS":5,"KEQU":"48=0"})", {"NDIG"}},
        {"names of no setting", R"({"decs":9,"DECS":5,"FOO":true,"KEQU":"48=0"})", {"decs", "FOO"}},
        {"a bad value and a name of no setting",
         R"({"NDIG":"12","DECS":5,"FOO":1,"KEQU":"48=0"})",
         {"NDIG", "FOO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        for (const QString& kept : KeptCopies()) {
            QFile::remove(QDir(folder.path()).filePath(kept));
        }
        Put(SettingsFile::kFileName, c.text);
        Reset();
        const StateFiles::Restored restored = StateFiles::Restore(folder.path());
        // 10 is the value InitSettings leaves, so a refused NDIG shows up as that default.
        EXPECT_EQ(Settings_Vars::nDigits, 10);
        EXPECT_EQ(Settings_Vars::nDecs, 5);
        // "48=0" gives exactly one key equivalence.
        EXPECT_EQ(Settings_Vars::keyAsciiEquiv->size(), 1u);
        ASSERT_EQ(restored.notes.size(), 1);
        EXPECT_TRUE(restored.notes[0].contains("Settings.txt")) << restored.notes[0].toStdString();
        for (const char* name : c.named) {
            EXPECT_TRUE(restored.notes[0].contains(QString::fromLatin1(name)))
                << restored.notes[0].toStdString();
        }
        ASSERT_EQ(KeptCopies().size(), 1);
        // The copy holds the text exactly as it was put there.
        EXPECT_EQ(Get(QDir(folder.path()).filePath(KeptCopies()[0])), QByteArray(c.text));

        EXPECT_TRUE(StateFiles::Save(folder.path(), restored).isEmpty());
        const QByteArray saved = Get(Path(SettingsFile::kFileName));
        // The settings that came back are written out at the next save, even though the file they
        // were read from was refused in part.
        EXPECT_TRUE(saved.contains(R"("DECS":5)")) << saved.toStdString();
        EXPECT_TRUE(saved.contains(R"("KEQU":"48=0")")) << saved.toStdString();
    }
}

TEST_F(StateFilesTest, AHostileSettingsFileNeverKeepsTheMachineStateFromLoading) {
    // Empty, blank, byte-order-marked, truncated, array, null, mistyped, out-of-range and badly
    // encoded settings texts, each beside a good memory file.
    const QByteArray cases[] = {"",        "  \n", "\xEF\xBB\xBF{\"NDIG\":12}",   "{\"NDIG\":",
                                "[]",      "null", "{\"NDIG\":\"x\",\"DECS\":4}", "{\"NDIG\":1e999}",
                                "\xC3\x28"};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        Put(SettingsFile::kFileName, bytes);
        Put(MachineStateFile::kFileName, GoodMemory());
        Reset();
        StateFiles::Restore(folder.path());
        EXPECT_EQ(Calculator::Stk[1], 42.5);
        EXPECT_EQ(Calculator::PrgLst[1], "36");
        // Only a range is checked, since some rows may give 12 and others leave the default; the
        // point is that the memory loaded in every row.
        EXPECT_GE(Settings_Vars::nDigits, 10);
        EXPECT_LE(Settings_Vars::nDigits, 16);
    }
}

TEST_F(StateFilesTest, WhatIsNotARegularFileIsRefusedUnopened) {
    // A folder with the memory file's name, and a named pipe with the settings file's name.
    ASSERT_TRUE(QDir(folder.path()).mkdir(MachineStateFile::kFileName));
    ASSERT_EQ(mkfifo(Path(SettingsFile::kFileName).toLocal8Bit().constData(), 0600), 0);
    // A pipe would block the start-up if it were opened.
    const StateFiles::Restored restored = StateFiles::Restore(folder.path());
    // One note for each file; there are no copies, since neither was read, and X stays 0.
    EXPECT_EQ(restored.notes.size(), 2);
    EXPECT_TRUE(KeptCopies().isEmpty());
    EXPECT_EQ(Calculator::Stk[1], 0);
}

TEST_F(StateFilesTest, AFailedSaveIsReportedAndTheOtherFileStillWritten) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(SettingsFile::kFileName));
    Calculator::Stk[1] = 9;
    const auto inTheWay = [this](const char* title, const char* name) {
        // The expected message is a title, a blank line and the native path quoted, followed by
        // "is a folder.".
        return QStringLiteral("%1\n\n\"%2\" is a folder.").arg(title, QDir::toNativeSeparators(Path(name)));
    };
    EXPECT_EQ(StateFiles::Save(folder.path(), {}),
              QStringList{inTheWay("Error Saving 'Settings'", SettingsFile::kFileName)});
    Reset();
    StateFiles::Restore(folder.path());
    // X = 9 comes back, which shows the memory file was written even though the settings save
    // failed.
    EXPECT_EQ(Calculator::Stk[1], 9);

    ASSERT_TRUE(QDir(folder.path()).rmdir(SettingsFile::kFileName));
    // The memory file is removed and replaced by a folder, so this time only the memory save can
    // fail.
    ASSERT_TRUE(QFile::remove(Path(MachineStateFile::kFileName)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(MachineStateFile::kFileName));
    EXPECT_EQ(StateFiles::Save(folder.path(), {}),
              QStringList{inTheWay("Error Saving 'Memory'", MachineStateFile::kFileName)});
    // The settings file, no longer blocked, is now written as a regular file.
    EXPECT_TRUE(QFileInfo(Path(SettingsFile::kFileName)).isFile());
}

// A full disk: each file comes out short. Both files are small enough to
// sit whole in Qt's write buffer, where a short write would go unseen.
TEST_F(StateFilesTest, ASaveThatRunsOutOfRoomIsReportedAndKeepsTheSavedState) {
    Calculator::Stk[1] = 9;
    ASSERT_TRUE(StateFiles::Save(folder.path(), {}).isEmpty());
    const QByteArray settings = Get(Path(SettingsFile::kFileName));
    const QByteArray memory = Get(Path(MachineStateFile::kFileName));
    // Both files are over 64 bytes, so the 64-byte limit below cuts each of them.
    ASSERT_GT(settings.size(), 64);
    ASSERT_GT(memory.size(), 64);

    Calculator::Stk[1] = 10;
    QStringList failures;
    {
        // The limit holds only inside this block; Holds makes sure it actually took effect, since
        // otherwise the test would prove nothing.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Holds());
        failures = StateFiles::Save(folder.path(), {});
    }
    // Each says why, as the system words a write over the limit.
    const QString why = QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(failures.join(" | ").toStdString(),
              ("Error Saving 'Settings'" + why + " | Error Saving 'Memory'" + why).toStdString());
    // A failed save leaves the previous files byte for byte, so the next start restores X = 9 and
    // not 10.
    EXPECT_EQ(Get(Path(SettingsFile::kFileName)), settings);
    EXPECT_EQ(Get(Path(MachineStateFile::kFileName)), memory);
    Reset();
    EXPECT_TRUE(StateFiles::Restore(folder.path()).notes.isEmpty());
    EXPECT_EQ(Calculator::Stk[1], 9);
}

TEST_F(StateFilesTest, AFileThatCouldNotBeCopiedIsNotReplacedAtQuit) {
    Put(MachineStateFile::kFileName, "not json");
    StateFiles::Restored restored;
    // As Restore reports it when the bad file could not be copied: Save must then leave the memory
    // file as it is.
    restored.keepMemory = true;
    EXPECT_TRUE(StateFiles::Save(folder.path(), restored).isEmpty());
    EXPECT_EQ(Get(Path(MachineStateFile::kFileName)), "not json");
}

TEST_F(StateFilesTest, DataFolderIsCreatedWithBothLevels) {
    QString error;
    // An empty error means success; the path that comes back ends in both folder levels.
    const QString path = DataFiles::EnsureDataFolder(&error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(path.endsWith("/OrvaneSoftware/Orvane-Q7N Classic"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// A file beside the program's own is never the program's to remove, however
// much its name looks like a save's leftover: none of these is touched by a
// start and a quit, however old.
TEST_F(ShellTest, EveryOtherFileInTheDataFolderOutlivesAStartAndAQuit) {
    // Names that look like backups, temporary saves or editor leftovers of the program's own three
    // files.
    const char* const names[] = {
        "Memory.txt.backup",    "Settings.txt.before", "PaperData.txt.Backup", "PaperData.txt.SAVING",
        "Memory.txt.qwerty",    "Settings.txt.QWERTY", "PaperData.txt.gBOvWp", // as Qt would name one
        "PaperData.txt.gBOvW1", "Memory.txt~",
    };
    // Given a time an hour ago, so that any clean-up based on age would treat them as old.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDir dir(Folder());
    for (const char* name : names) {
        // Each file's content names it, so a file swapped with another or rewritten is noticed.
        Put(name, QByteArray("kept: ") + name);
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    Start();
    Calculator::Stk[1] = 5;
    events->SaveBeforeQuit();
    // Shows that the save actually wrote its file beside them.
    EXPECT_TRUE(QFileInfo(dir.filePath("Memory.txt")).isFile());
    for (const char* name : names) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray("kept: ") + name);
    }
}
