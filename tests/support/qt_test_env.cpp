#include "qt_test_env.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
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

} // namespace

void TestEnv::Prepare() {
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
}
