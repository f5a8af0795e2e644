#!/usr/bin/env bash
# The installed application, as a user gets it: installs this build folder
# into a temporary prefix (the application only: executable, sound plug-in,
# pictures and sounds, desktop entry and icons), moves the prefix elsewhere,
# and starts bin/q7n-classic from there in a virtual X server with fresh data
# folders. It finds its pictures and sounds (no message window beside the
# main window) and its sound plug-in (the prefix's plug-in is loaded once the
# window is drawn), and quits normally. Then the same prefix without its
# pictures, sounds and plug-in: the start says so in a message window.
#   install.sh CMAKE BUILD-FOLDER
# Exit 77 (skipped) only when xvfb-run is missing.
set -euo pipefail

cmake=$1
build=$(readlink -f "$2")

. "$(dirname "$0")/under_xvfb.sh"

# Built already when the tests run: then this does nothing.
"$cmake" --build "$build" --target q7n-classic >/dev/null || fail "the build failed"
"$cmake" --install "$build" --prefix "$root/staged" >"$root/install.log" || fail "the install failed"
mv "$root/staged" "$root/prefix"
prefix="$root/prefix"

# Exactly the application's files.
plugin=$(cd "$prefix" && find . -name libq7n_sound.so | sed 's|^\./||')
[ -n "$plugin" ] || fail "no sound plug-in was installed"
expected=$(
    {
        echo bin/q7n-classic
        echo "$plugin"
        echo share/applications/q7n-classic.desktop
        for size in 48 128 256; do echo "share/icons/hicolor/${size}x$size/apps/q7n-classic.png"; done
        (cd "$build/resources" && ls -1 -- *.bmp *.wav) | sed 's|^|share/q7n-classic/resources/|'
    } | sort
)
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "the installed files differ from the application's: $(diff <(echo "$expected") <(echo "$installed") || true)"
for size in 48 128 256; do
    # The PNG signature, then the IHDR chunk's width and height.
    header=$(od -An -tx1 -N24 "$prefix/share/icons/hicolor/${size}x$size/apps/q7n-classic.png" | tr -d ' \n')
    printf -v side '%08x' "$size"
    [ "$header" = "89504e470d0a1a0a0000000d49484452$side$side" ] || fail "the ${size}x$size icon is no PNG of that size"
done
desktop="$prefix/share/applications/q7n-classic.desktop"
grep -qx '\[Desktop Entry\]' "$desktop" && grep -qx 'Type=Application' "$desktop" &&
    grep -qxF "Exec=\"$root/staged/bin/q7n-classic\"" "$desktop" && grep -qx 'Icon=q7n-classic' "$desktop" ||
    fail "the desktop entry does not start q7n-classic with its icon: $(cat "$desktop")"

# Starts the installed executable with fresh data folders and waits for its
# main window.
start() {
    local home="$root/home$1"
    make_xdg_folders "$home"
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$prefix/bin/q7n-classic" </dev/null >"$root/app.log" 2>&1 &
    app_pid=$!
    timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Orvane-Q7N Classic$' >/dev/null ||
        fail "no window appeared"
}

windows() {
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l
}

plugin_path=$(readlink -f "$prefix/$plugin")
plugin_loaded() {
    grep -qF "$plugin_path" "/proc/$app_pid/maps" 2>/dev/null
}

# Everything found: the plug-in is loaded after the first drawing, which
# comes after any start-up message would have been shown.
start 1
for _ in $(seq 1 300); do
    plugin_loaded && break
    sleep 0.1
done
plugin_loaded || fail "the installed sound plug-in $prefix/$plugin was not loaded"
sleep 1
[ "$(windows)" -eq 1 ] || fail "a message window came up beside the main window: something was not found"
main_window=$(xdotool search --onlyvisible --pid "$app_pid" | head -1)
xdotool windowfocus --sync "$main_window"
quit "the installed application"

# Nothing found: one message window says so (checked by the same count).
rm -r "$prefix/share/q7n-classic" "$(dirname "$prefix/$plugin")"
start 2
for _ in $(seq 1 300); do
    [ "$(windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(windows)" -eq 2 ] || fail "without its pictures and plug-in, the start showed no message"
plugin_loaded && fail "a plug-in was loaded although none is installed"

echo "install: the installed application, moved with its prefix, found its pictures, sounds and sound plug-in"
