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
# shellcheck source-path=SCRIPTDIR source=on_reader_bus.sh
. "$here/on_reader_bus.sh"

start_app
sleep 1
/usr/bin/python3 "$here/reader_questions.py" --pid "$app_pid" --window "$main_window" ||
    fail "a question was left unanswered or ended the application"
kill -0 "$app_pid" 2>/dev/null || fail "the application ended"
! grep -q "questions reach the window unchecked" "$root/app.log" || fail "the guard found no bridge to stand in front of"
echo "ok"
