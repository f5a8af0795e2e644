# Sourced by the tests that ask the running application what a screen
# reader asks, as `. "$(dirname "$0")/on_reader_bus.sh"`, after `app` is
# set: runs the test again in a private D-Bus session and then in a virtual
# X server (under_xvfb.sh), with fresh XDG folders and the accessibility bus
# started. At the exit the application started last ($app_pid) is killed,
# since a window that hangs on a question ends only so, and the bus with it.
# A tool that is missing fails the test, except xvfb-run outside CI, which
# skips it (exit 77).

launcher=/usr/libexec/at-spi-bus-launcher

missing() {
    echo "FAIL: $1 is not installed (scripts/dev.sh deps installs it)" >&2
    exit 1
}
if [ "${Q7N_READER_SESSION:-}" != 1 ]; then
    if ! command -v xvfb-run >/dev/null; then
        [ -z "${CI:-}" ] || missing xvfb-run
        echo "xvfb-run is not installed: skipped"
        exit 77
    fi
    command -v dbus-run-session >/dev/null || missing dbus-run-session
    [ -x "$launcher" ] || missing at-spi-bus-launcher
    /usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null || missing python3-gi
    Q7N_READER_SESSION=1 exec dbus-run-session -- bash "$0" "$@" </dev/null
fi

# shellcheck source-path=SCRIPTDIR source=under_xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/under_xvfb.sh"

make_xdg_folders "$root"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORMTHEME

"$launcher" --launch-immediately >"$root/bus.log" 2>&1 &
bus_pid=$!
app_pid=
end_session() {
    if [ -n "$app_pid" ]; then
        kill -9 "$app_pid" 2>/dev/null || true
        { wait "$app_pid"; } 2>/dev/null || true
        app_pid=
    fi
    kill "$bus_pid" 2>/dev/null || true
    cleanup
}
trap end_session EXIT
