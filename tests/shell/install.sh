#!/usr/bin/env bash
# The installed application, as a user gets it: installs this build folder
# into a temporary prefix (the application only: executable, sound plug-in,
# pictures and sounds, desktop entry and icons), moves the prefix elsewhere,
# and starts bin/q7n-classic from there in a virtual X server with fresh data
# folders. Folders of the user's called resources in the prefix and in its
# bin/ hide nothing: it finds its pictures and sounds (no message window
# beside the main window) and its sound plug-in (the prefix's plug-in is
# loaded once the window is drawn). A picture cut while the user types is
# told beside the window, and every key typed still reaches the calculator.
# A picture that is a pipe neither keeps the window from coming nor freezes
# it. Then the same prefix without its pictures, sounds and plug-in: the
# start says so in a message window. The desktop entry is valid, also for a
# prefix holding the characters that its Exec key must escape, and a GLib
# desktop starts what it names.
#   install.sh CMAKE BUILD-FOLDER
# Exit 77 (skipped) only when xvfb-run is missing.
set -euo pipefail

cmake=$1
build=$(readlink -f "$2")
source=$(readlink -f "$(dirname "$0")/../..")

. "$(dirname "$0")/under_xvfb.sh"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate (desktop-file-utils) is not installed"
command -v gio >/dev/null || fail "gio (libglib2.0-bin) is not installed"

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
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"

# A prefix with the characters that a quoted Exec argument escapes, a field
# code's % and a space: the entry is still valid, names the executable, and
# a GLib desktop starts it (GLib refuses an entry whose first word, read
# with %% as it stands, names no file). A backslash, which CMake takes for a
# folder separator when it installs, is tried on the entry's own script,
# into a DESTDIR.
odd="$root/odd %u \$HOME \"q\" \`x\`"
"$cmake" --install "$build" --prefix "$odd" >>"$root/install.log" || fail "the install into \"$odd\" failed"
odd_entry="$odd/share/applications/q7n-classic.desktop"
desktop-file-validate "$odd_entry" || fail "the desktop entry of \"$odd\" is not valid"
grep -qxF "Exec=/bin/sh -c \"exec \\\\\"\\\\\$0\\\\\"\" \"$root/odd %%u \\\\\$HOME \\\\\"q\\\\\" \\\\\`x\\\\\`/bin/q7n-classic\"" "$odd_entry" ||
    fail "the desktop entry of \"$odd\" does not name its executable: $(grep Exec "$odd_entry")"
# What the launcher starts is told by a stand-in for the executable.
printf '#!/bin/sh\nprintf %%s "$0" >"%s"\n' "$root/launched" >"$odd/bin/q7n-classic"
gio launch "$odd_entry" >>"$root/install.log" 2>&1 || fail "gio refused the desktop entry of \"$odd\": $(grep Exec "$odd_entry")"
for _ in $(seq 1 100); do
    [ -s "$root/launched" ] && break
    sleep 0.1
done
[ "$(cat "$root/launched" 2>/dev/null)" = "$odd/bin/q7n-classic" ] ||
    fail "gio launch of the desktop entry of \"$odd\" did not start its executable"
rm -rf "$odd"
DESTDIR="$root/dest" "$cmake" -DCMAKE_INSTALL_PREFIX='/opt/back\slash' -DQ7N_APP_NAME=Q7N -DQ7N_BINDIR=bin \
    -DQ7N_DATADIR=share -DQ7N_DESKTOP_TEMPLATE="$source/resources/q7n-classic.desktop.in" \
    -P "$source/resources/desktop_entry.cmake" >>"$root/install.log" || fail "the desktop entry's script failed"
odd_entry=$(find "$root/dest" -name q7n-classic.desktop)
[ -n "$odd_entry" ] || fail "the desktop entry's script wrote no entry under DESTDIR"
desktop-file-validate "$odd_entry" || fail "the desktop entry for a prefix with a backslash is not valid"
grep -qxF 'Exec="/opt/back\\\\slash/bin/q7n-classic"' "$odd_entry" ||
    fail "the desktop entry does not name a prefix with a backslash: $(grep Exec "$odd_entry")"

# Folders of the user's that happen to be called resources, where a
# "--prefix ~" install finds ~/resources.
mkdir -p "$prefix/resources" "$prefix/bin/resources"
echo "the user's own notes" >"$prefix/resources/notes.txt"

# Starts the installed executable with fresh data folders and waits for its
# main window.
start() {
    home="$root/home$1"
    make_xdg_folders "$home"
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$prefix/bin/q7n-classic" </dev/null >"$root/app.log" 2>&1 &
    app_pid=$!
    main_window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Orvane-Q7N Classic$' |
        head -1) || fail "no window appeared"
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
xdotool windowfocus --sync "$main_window"

# A digit's picture cut while the application runs: told beside the window
# at the first 7, while the keys typed after it still reach the calculator.
pictures="$prefix/share/q7n-classic/resources"
truncate -s 5000 "$pictures/d07.bmp"
xdotool type --delay 30 "777123"
wait_for_note() {
    for _ in $(seq 1 300); do
        [ "$(windows)" -ge 2 ] && break
        sleep 0.1
    done
    [ "$(windows)" -eq 2 ] || fail "$1"
}
wait_for_note "a picture cut while the application ran was not told"
quit "the installed application"
x=$(grep -o '"Stk-X":[^,}]*' "$home/data/OrvaneSoftware/Orvane-Q7N Classic/Memory.txt")
[ "$x" = '"Stk-X":777123.0' ] || fail "777123 typed while a picture was found cut gave $x: the note took keys"

# The same picture a pipe: the window comes, says so, and the 7 drawn with
# a placeholder freezes nothing.
rm "$pictures/d07.bmp"
mkfifo "$pictures/d07.bmp"
start 2
wait_for_note "a picture that is a pipe was not told"
xdotool windowfocus --sync "$main_window"
xdotool type --delay 30 "7"
quit "the installed application with a pipe for a picture"

# Nothing found: one message window says so (checked by the same count).
rm -r "$prefix/share/q7n-classic" "$(dirname "$prefix/$plugin")"
start 3
for _ in $(seq 1 300); do
    [ "$(windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(windows)" -eq 2 ] || fail "without its pictures and plug-in, the start showed no message"
plugin_loaded && fail "a plug-in was loaded although none is installed"

echo "install: the installed application, moved with its prefix, found its pictures, sounds and sound plug-in;" \
    "damaged pictures were told without taking keys, and its desktop entry is valid for any prefix"
