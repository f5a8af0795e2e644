#!/usr/bin/env bash
# Every question a screen reader can send, asked of every object of each
# window of the application while keys are typed (reader_questions.py): the
# application must answer each within 5 s and live on. It runs in a virtual
# X server with a private D-Bus session and accessibility bus, as a user's
# desktop has them.
#   reader_questions.sh path/to/q7n-classic
# Exit 77 (skipped) only when xvfb-run is missing, and never under CI.
set -euo pipefail

app=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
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
. "$here/under_xvfb.sh"

make_xdg_folders "$root"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORMTHEME

"$launcher" --launch-immediately >"$root/bus.log" 2>&1 &
bus_pid=$!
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

start_app
sleep 1
/usr/bin/python3 "$here/reader_questions.py" --pid "$app_pid" --window "$main_window" ||
    fail "a question was left unanswered or ended the application"
kill -0 "$app_pid" 2>/dev/null || fail "the application ended"
! grep -q "questions reach the window unchecked" "$root/app.log" || fail "the guard found no bridge to stand in front of"
echo "ok"
