#!/usr/bin/env bash
# A screen reader's questions about the largest and smallest ranges of every
# text the window shows (the entry, the display, and with the settings
# window open its pop-ups and key fields) are each answered with the text
# there is, and the window still answers keys afterwards: the platform's
# bridge, left alone, asks about each offset of a range in turn and never
# ends a range that runs to the largest offset. The application runs in a
# virtual X server with a private D-Bus session and accessibility bus; the
# questions are asked through pyatspi, as a reader asks them.
#   reader_ranges.sh path/to/q7n-classic
# Exit 77 (skipped) only when xvfb-run is missing, and never under CI.
set -euo pipefail

app=$(readlink -f "$1")
# shellcheck source-path=SCRIPTDIR source=on_reader_bus.sh
. "$(dirname "$0")/on_reader_bus.sh"

python=
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || missing python3-pyatspi

start_app
sleep 1

# Asks every text of the application the ranges; prints how many texts
# answered. A question left unanswered fails after the bus's own time limit.
ask() {
    timeout 150 "$python" - "$1" <<'EOF'
import sys
import pyatspi
from gi.repository import Atspi

LARGEST, SMALLEST = 2**31 - 1, -2**31
least = int(sys.argv[1])
desktop = pyatspi.Registry.getDesktop(0)
apps = [a for a in desktop if a is not None and a.name == "Orvane-Q7N Classic"]
if not apps:
    sys.exit("the application is not on the accessibility bus")
texts = []
def walk(node, depth=0):
    if "Text" in pyatspi.listInterfaces(node):
        texts.append(node)
    if depth < 16:
        for child in node:
            if child is not None:
                walk(child, depth + 1)
walk(apps[0])
if len(texts) < least:
    sys.exit("only %d texts, %d expected" % (len(texts), least))
for node in texts:
    text = node.queryText()
    whole = text.getText(0, -1)
    for start, end in ((0, LARGEST), (SMALLEST, LARGEST), (-10, -5), (LARGEST - 1, LARGEST)):
        text.getRangeExtents(start, end, Atspi.CoordType.SCREEN)
        got = text.getText(start, end)
        want = "" if start == LARGEST - 1 else whole
        if got != want:
            sys.exit("%s %r: text of (%d, %d) is %r, not %r" % (node.getRoleName(), node.name, start, end, got, want))
print(len(texts))
EOF
}

# The entry and the display.
ask 2 >"$root/asked" || fail "the window's texts: $(cat "$root/asked")"
# The settings window (g ON): its pop-ups and the key fields.
xdotool key --clearmodifiers g q
sleep 2
ask 40 >"$root/asked" || fail "the settings window's texts: $(cat "$root/asked")"
xdotool key --clearmodifiers Escape
sleep 1
# Still answering: a digit typed reaches the entry.
xdotool windowfocus --sync "$main_window"
xdotool key --clearmodifiers 7
sleep 1
entry=$(timeout 60 "$python" - <<'EOF'
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
app = [a for a in desktop if a is not None and a.name == "Orvane-Q7N Classic"][0]
found = pyatspi.findDescendant(app, lambda n: n.name == "Calculator" and "Text" in pyatspi.listInterfaces(n))
print(found.queryText().getText(0, -1))
EOF
) || fail "the entry could not be read after the questions"
[ "$entry" = "7." ] || fail "the entry reads \"$entry\" after 7 was typed, not \"7.\""
echo "ok"
