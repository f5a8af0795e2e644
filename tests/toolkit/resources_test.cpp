// Where the resource folder and the sounds' plug-in are found, for an
// executable in the build folder, in a subfolder of it, installed under a
// prefix, or alone; and what the start says when they are not there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "rule_name.h"
#include "services/sounds.h"
#include "toolkit/resources.h"

namespace {

// The install rules' destinations under a prefix (GNUInstallDirs, as this
// build was configured).
const QString kBin = QStringLiteral(Q7N_INSTALL_BINDIR);
// The install rules' data and plug-in destinations; the installed layouts below put them under
// "usr/" in the temporary root, so that root's "usr" is the prefix.
const QString kData = QStringLiteral(Q7N_INSTALL_DATADIR "/q7n-classic/resources");
const QString kPlugins = QStringLiteral(Q7N_INSTALL_LIBDIR "/q7n-classic");
// The file the plug-in lookup looks for; its name is also the one the plug-in's missing note is
// expected to quote.
const QString kPlugin = QStringLiteral("libq7n_sound.so");

// One arrangement of folders and files made under a temporary root, with what each lookup is
// expected to find there; every path is relative to that root, and fields are given in declaration
// order, so the two lists last may be left out.
struct LayoutCase {
    const char* rule;
    // Made as empty folders; each entry of files becomes an empty file, its parent folders made
    // first.
    QStringList folders; // made under a temporary root
    QStringList files;
    QString exe;    // the executable's folder
    // An empty expected path means the lookup finds nothing, and one missing note is then expected
    // for it.
    QString folder; // the resource folder found; empty: none
    QString plugin; // the plug-in file found; empty: none
    // Folders given every picture of the application, and folders given
    // one of them.
    QStringList pictured = {};
    // Each of these folders gets only "d07.png", one of the pictures.
    QStringList partly = {};
};

// The executable sits in the prefix's bin folder, so the data and plug-in folders are found by
// going from it to "usr" and down the install destinations.
const QString kInstalledBin = "usr/" + kBin;
const QString kInstalledData = "usr/" + kData;
const QString kInstalledPlugin = "usr/" + kPlugins + "/" + kPlugin;

// Among the cases, a folder holding every picture is taken over one holding only some, even when
// the partial one is tried first; when none holds every picture, the first partial one in order is
// taken; a plug-in is only a file and a resource folder only a folder; beside a bin folder under a
// prefix the installed places win, while a build folder's own copy wins over an installed one.
const std::vector<LayoutCase> kLayouts = {
    {"the build folder: beside the executable",
     {},
     {"build/" + kPlugin},
     "build",
     "build/resources",
     "build/" + kPlugin,
     {"build/resources"}},
    {"a test binary in a subfolder: one folder up",
     {"build/tests"},
     {"build/" + kPlugin},
     "build/tests",
     "build/resources",
     "build/" + kPlugin,
     {"build/resources"}},
    {"installed: under the prefix, found from its bin folder",
     {kInstalledBin},
     {kInstalledPlugin},
     kInstalledBin,
     kInstalledData,
     kInstalledPlugin,
     {kInstalledData}},
    {"installed: what was installed with it comes before a copy beside the executable",
     {},
     {kInstalledBin + "/" + kPlugin, "usr/" + kPlugin, kInstalledPlugin},
     kInstalledBin,
     kInstalledData,
     kInstalledPlugin,
     {kInstalledBin + "/resources", "usr/resources", kInstalledData}},
    {"installed: a folder of the user's called resources is passed over",
     {kInstalledBin + "/resources", "usr/resources"},
     {kInstalledPlugin, "usr/resources/notes.txt"},
     kInstalledBin,
     kInstalledData,
     kInstalledPlugin,
     {kInstalledData}},
    {"the build folder reads its own pictures beside an installed copy",
     {},
     {"build/" + kPlugin, kPlugins + "/" + kPlugin},
     "build",
     "build/resources",
     "build/" + kPlugin,
     {"build/resources", "share/q7n-classic/resources"}},
    {"a file named resources or a folder named like the plug-in is passed over",
     {"build/tests", "build/tests/" + kPlugin},
     {"build/tests/resources", "build/" + kPlugin},
     "build/tests",
     "build/resources",
     "build/" + kPlugin,
     {"build/resources"}},
    {"a folder with every picture comes before one with some",
     {"build/tests"},
     {},
     "build/tests",
     "build/resources",
     "",
     {"build/resources"},
     {"build/tests/resources"}},
    {"a folder with some of the pictures, when none has them all",
     {kInstalledBin, "usr/resources"},
     {},
     kInstalledBin,
     kInstalledData,
     "",
     {},
     {kInstalledData, kInstalledBin + "/resources"}},
    {"a folder without pictures is no resource folder",
     {"build/resources"},
     {"build/resources/Click.wav"},
     "build",
     "",
     ""},
    {"the executable copied alone: nothing", {"alone"}, {}, "alone", "", ""},
    {"the plug-in without the resource folder",
     {"alone"},
     {"alone/" + kPlugin},
     "alone",
     "",
     "alone/" + kPlugin},
};

// Each LayoutCase runs as its own instance, named from its rule by NamedByRule.
class ResourceLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ResourceLayout, FindsTheFirstCandidateThatIsThere) {
    const LayoutCase& c = GetParam();
    // A fresh root per case, removed with its contents when the case ends.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir top(root.path());
    // An ASSERT inside this lambda returns only from the lambda, so a failed make is reported but
    // the case goes on.
    const auto make = [&](const QString& file) {
        ASSERT_TRUE(top.mkpath(QFileInfo(file).path()));
        QFile made(top.filePath(file));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << file.toStdString();
    };
    for (const QString& folder : c.folders)
        ASSERT_TRUE(top.mkpath(folder)) << folder.toStdString();
    for (const QString& file : c.files)
        make(file);
    // A full picture set: one empty ".bmp" per name in Resources::kPictureNames.
    for (const QString& folder : c.pictured) {
        for (const std::string_view name : Resources::kPictureNames)
            make(folder + "/" + QString::fromLatin1(name.data(), qsizetype(name.size())) + ".bmp");
    }
    for (const QString& folder : c.partly)
        make(folder + "/d07.png");
    // Keeps "not found" as an empty string, so an empty expectation compares with an empty result
    // instead of the root itself.
    auto under = [&](const QString& path) { return path.isEmpty() ? QString() : top.filePath(path); };
    // The lookups are given the executable's folder, not a file in it.
    const QString exe = top.filePath(c.exe);
    EXPECT_EQ(Resources::FindFolder(exe).found, under(c.folder));
    EXPECT_EQ(Resources::FindPlugin(exe).found, under(c.plugin));
    // Zero, one or two notes: each missing lookup adds exactly one.
    EXPECT_EQ(Resources::MissingNotes(Resources::FindFolder(exe), Resources::FindPlugin(exe)).size(),
              int{c.folder.isEmpty()} + int{c.plugin.isEmpty()})
        << "a note for each that is missing, none when both are found";
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourceLayout, testing::ValuesIn(kLayouts), NamedByRule{});

// The executable's folder need not exist: the lookups are expected to list their candidates in
// order even when every one is absent.
TEST(Resources, NotesNameEveryPlaceTried) {
    // Ends in the bin destination, so "/opt/calc" is taken as the prefix.
    const QString exe = QStringLiteral("/opt/calc/") + kBin;
    const Resources::Lookup folder = Resources::FindFolder(exe);
    const Resources::Lookup plugin = Resources::FindPlugin(exe);
    // Tried in order: the data destination under the prefix, then beside the executable, then the
    // folder above it.
    EXPECT_EQ(folder.tried, (QStringList{"/opt/calc/" + kData, exe + "/resources", "/opt/calc/resources"}));
    EXPECT_EQ(plugin.tried, (QStringList{"/opt/calc/" + kPlugins, exe, "/opt/calc"}));

    // The folder's note comes first and the plug-in's second, each quoting every path its lookup
    // tried.
    const QStringList notes = Resources::MissingNotes(folder, plugin);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].contains("pictures and sounds was not found")) << notes[0].toStdString();
    EXPECT_TRUE(notes[1].contains("\"libq7n_sound.so\" was not found")) << notes[1].toStdString();
    for (const QString& path : folder.tried)
        EXPECT_TRUE(notes[0].contains(path)) << path.toStdString();
    for (const QString& path : plugin.tried)
        EXPECT_TRUE(notes[1].contains(path)) << path.toStdString();
}

TEST(Resources, FolderIsAbsolute) {
    EXPECT_TRUE(Resources::Folder().startsWith(QLatin1Char('/')));
}

// The plug-in file is there but is no plug-in: said once, and every sound
// stays silent.
TEST(Resources, PluginThatCannotLoadIsToldOnce) {
    // A file with the plug-in's name whose contents cannot load as a library.
    QTemporaryDir folder;
    const QString broken = folder.filePath(kPlugin);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
    file.close();
    // Given the resource folder and the plug-in's path; loading is attempted only through
    // LoadBackend.
    Gui::SoundCache sounds(folder.path(), broken);
    QStringList told;
    QObject::connect(&sounds, &Gui::SoundCache::backendFailed, [&](const QString& text) { told << text; });
    // The failed load is tried twice, yet backendFailed is expected to fire only once.
    EXPECT_FALSE(sounds.LoadBackend());
    EXPECT_FALSE(sounds.LoadBackend());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(broken)) << told[0].toStdString();

    // With no plug-in path, LoadBackend fails without signalling, since a plug-in not found is
    // reported by the start's notes instead.
    Gui::SoundCache none(folder.path(), QString());
    QObject::connect(&none, &Gui::SoundCache::backendFailed, [&](const QString& text) { told << text; });
    EXPECT_FALSE(none.LoadBackend());
    EXPECT_EQ(told.size(), 1) << "a plug-in not found is told with the start, not here";
}

} // namespace
