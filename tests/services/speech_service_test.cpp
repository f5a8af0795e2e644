/*
 * Checks that Gui::SpeechService::DefaultSocket builds the socket path from the runtime folder
 * only when that folder is set and non-empty and neither the address nor the command variable is
 * set; otherwise it returns an empty string.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/speech_service.h"

namespace {

// One case: the rule names it in failure output, the map holds the only variables set, and socket
// is the expected result, empty for none.
struct SocketRow {
    const char* rule;
    std::map<std::string, std::string> environment;
    std::string socket;
};

// The speech library's own rules: its address and command variables count
// when set at all, an empty runtime folder counts as none.
TEST(SpeechService, TheSocketStartedIsTheOneTheSpeechLibraryConnectsTo) {
    const SocketRow rows[] = {
        {"the session's runtime folder",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         "/run/user/1000/speech-dispatcher/speechd.sock"},
        {"no runtime folder: left to the library", {{"HOME", "/home/user"}}, ""},
        {"an empty runtime folder: left to the library", {{"XDG_RUNTIME_DIR", ""}}, ""},
        {"an address of the user's own: left to the library",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"SPEECHD_ADDRESS", "inet_socket:localhost:6560"}},
         ""},
        {"an empty address still counts",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"SPEECHD_ADDRESS", ""}},
         ""},
        {"a command of the user's own: left to the library",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"SPEECHD_CMD", "/opt/speechd/bin/speech-dispatcher"}},
         ""},
    };
    for (const SocketRow& row : rows) {
        SCOPED_TRACE(row.rule);
        // Names missing from the map give nullptr, so an unset variable differs from one set to
        // "", which the empty-address row relies on.
        const auto environment = [&row](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        // For example, "/run/user/1000" yields "/run/user/1000/speech-dispatcher/speechd.sock".
        EXPECT_EQ(Gui::SpeechService::DefaultSocket(environment), row.socket);
    }
}

} // namespace
