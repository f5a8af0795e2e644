#include "qt_test_env.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

std::string& Root() {
    static std::string root;
    return root;
}

void RemoveRoot() {
    std::error_code ec;
    if (!Root().empty())
        std::filesystem::remove_all(Root(), ec);
}

// The offscreen platform's screens, from a file in the configuration
// folder; QT_QPA_PLATFORM set unless `replace` is false and it is set.
void WriteScreens(std::initializer_list<TestEnv::Screen> screens, bool replace) {
    const std::filesystem::path config =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "screen.json";
    std::ofstream file(config);
    file << R"({"windowFrameMargins":true,"screens":[)";
    const char* comma = "";
    for (const TestEnv::Screen& screen : screens) {
        file << comma << R"({"name":")" << screen.name << R"(","x":)" << screen.x << R"(,"y":)" << screen.y
             << R"(,"width":)" << screen.width << R"(,"height":)" << screen.height
             << R"(,"logicalDpi":96,"logicalBaseDpi":96})";
        comma = ",";
    }
    file << "]}";
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), replace ? 1 : 0);
}

} // namespace

void TestEnv::Prepare() {
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "q7n-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    Root() = pattern;
    std::atexit(RemoveRoot);
    const std::filesystem::path root(pattern);
    for (const char* name : {"runtime", "data", "config"})
        std::filesystem::create_directory(root / name);
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    // One screen with room for the largest main window (scale 1 with both
    // panels, 2650 x 1700 with its menu bar and a frame of 2 pixels a side),
    // so that every layout is the one the scale asks for. The offscreen
    // platform named alone, as a shell may have it set, is this platform
    // too: it gets the same screen, else its own 800 x 600 one would fit
    // every larger window into it. Another platform named (a display, to
    // watch the tests run) is kept.
    const char* named = std::getenv("QT_QPA_PLATFORM");
    const bool another = named != nullptr && *named != '\0' && std::string_view(named) != "offscreen";
    WriteScreens({{"test", 0, 0, 3840, 2160}}, !another);
}

void TestEnv::UseScreens(std::initializer_list<Screen> screens) {
    WriteScreens(screens, true);
}
