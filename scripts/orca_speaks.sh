#!/usr/bin/env bash
# What the Orca screen reader says while a user works the calculator. Starts
# a private X server with openbox, a private D-Bus session with the
# accessibility bus, Orca (braille off, speech through a speech-dispatcher
# that has only its dummy module, so nothing is heard and Orca still logs
# each utterance as "SPEECH OUTPUT") and the application; types the cases
# below; and checks, in Orca's debug file, what Orca said after each.
#
#   scripts/orca_speaks.sh [application] [display number]
#
# The application defaults to build/debug/q7n-classic, the display to :99.
# Q7N_ORCA_LOG=file keeps Orca's debug file there. Run by hand: CI has no
# Orca. Exits 77 (skipped) when a tool is missing, 1 when Orca did not say
# what a case expects.
set -u

here=$(cd "$(dirname "$0")" && pwd)
app=$(realpath "${1:-$here/../build/debug/q7n-classic}")
display=${2:-99}
# shellcheck source-path=SCRIPTDIR source=reader_session.sh
. "$here/reader_session.sh"

for tool in orca Xvfb openbox xdotool dbus-run-session speech-dispatcher; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
[ -x "$atspi_launcher" ] || { echo "at-spi2-core is not installed: skipped"; exit 77; }
[ -x "$app" ] || { echo "no application at $app" >&2; exit 1; }

# Each case: a name, what Orca must say (";"-separated, in this order, each
# a part of one utterance; one beginning with "!" is instead an extended
# regular expression that no utterance of the case may match, one beginning
# with "=1:" a part that exactly one utterance of the case has) and the keys
# typed (xdotool names; "hold:KEY" holds KEY down for half a second; "run:X"
# runs the step X below). The cases run in this order in one session;
# Q7N_ORCA_ONLY=regex runs only those whose name matches.
cases() {
    if [ -n "${Q7N_ORCA_ONLY:-}" ]; then
        all_cases | grep -E -- "^[^|]*(${Q7N_ORCA_ONLY})"
    else
        all_cases
    fi
}
all_cases() {
    cat <<'EOF'
12 ENTER 3 +|12.00;15.00|1 2 Return 3 plus
g 7|BEGIN|g 7
program mode and a line|PRGM, 000;001, 1;002, 43 7|f R 1 g 7
back to run mode|PRGM off, 15.00|f R
the space bar reads X itself|space|space
the display's menu opens on its first item|Copy|Menu Escape
Trace on from the tape|Paper Tape;checked|ctrl+t F6 Tab Tab space Escape
printed rows|2.00;5.00|2 Return 3 plus
to the tape's list|Paper Tape;table with|F6 shift+Tab shift+Tab
a row reached with Down|3.00|Home Down
the last row|+ =;5.00|End
Print reads its row|X = 5.00|Tab space
Clear is heard|table with 0 rows|Tab Tab Tab Tab space
an error, told by its alert|ERROR|Escape 0 Return slash Return
About window|About Orvane-Q7N Classic dialog;Close push button;example.com link|alt+f Return Tab
a row menu and Escape back to its row|Program Memory;001,;Load File...;001,|Escape ctrl+m F6 F6 Down Menu Escape
a cleared f is not read back, nor f said twice|42.00;Calculator read only text;42.00;!^f,;!^f$|Escape 4 2 Return f f F6 Escape
an f still pending is read back|Calculator read only text;f, 42.00|f F6 Escape f
a g put out by the settings window is not read back|Calculator read only text;42.00;!^g,|g q Escape
a program that runs is told once|PRGM;43 33 001;PRGM off;RUNNING;!43,33|f R 1 plus g D 0 0 1 f R R
and a key that stops it, with its result|STOP, |R
ENTER on a display it does not change says it again|1,234.00;1,234.00|1 2 3 4 Return Return
f ENTER held says the mantissa, and nothing as it is let go|1234000000;!^1,234.00|f hold:Return
f ON tells the help view|Show Help view|f q
the program list reads the keys without their brackets|Program Memory;001, 1;!\[|F6 F6 ctrl+Home Down
after an alert closes no dialog is left unread|ERROR;frame;!unfocused dialog|Escape 0 Return slash Return
a View item not ticked reads as a toggle|Paper Tape checked;not checked|alt+v Down Down Down Escape Escape
the settings window from the calculator|Number Format|Escape g q
a key field says its key and its character in words, once|ENTER key;Return|shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
CLX's character in words|CLX key;Backspace|shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
Return in a field passed through closes the window|Calculator read only text|Return
a character taken from another key is told|PV key: i. The i key has none now.|g q Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab i
Return in the field chosen is its character, told|PV key: Return. The ENTER key has none now.|Return
Alt+C is told|PV key: no character.|alt+c
Defaults tell what they did|Every setting and key is back to its default|Tab shift+Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
Escape in a key field closes the window|Calculator read only text|shift+Tab shift+Tab Escape
a slow quit, a start meanwhile and the tape's lock are told once each; Escape gives the start up|=1:Saving the settings…;=1:Another copy of;=1:Cancel;=1:Saving the calculator's memory…;=1:Another program holds its file: waiting for it.|run:slow_again ctrl+t F6 Tab Tab space Escape 1 2 Return 3 plus run:hold_tape ctrl+q run:second_start run:wait Escape run:second_gone run:quit_ended
EOF
}

if [ "${Q7N_ORCA_INNER:-}" != 1 ]; then
    root=$(mktemp -d)
    start_x "$display" "$root/xvfb.log"
    code=0
    DISPLAY=":$display" Q7N_ORCA_INNER=1 Q7N_ORCA_ROOT="$root" \
        dbus-run-session -- bash "$0" "$app" "$display" 2>"$root/session.log" || code=$?
    end_x "$root"
    rm -rf "$root"
    exit $code
fi

root=$Q7N_ORCA_ROOT
export DISPLAY=":$display"
private_home "$root"
echo 'Timeout 5' >>"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
log=$root/orca.log
start_openbox "$root/openbox.log"
start_orca "$root/atspi.log" "$root/orca.out" --debug-file="$log"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >"$root/app.log" 2>&1 &
app_pid=$!
window=
for _ in $(seq 1 100); do
    window=$(xdotool search --pid "$app_pid" --onlyvisible --name . 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: the application showed no window" >&2
    kill "$app_pid" "$orca_pid" "${pids[@]}" 2>/dev/null
    exit 1
fi
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep 3

# The steps a case may run among its keys, for the quit: the application
# started again with each save slow to reach the disk (every fsync waits), a
# program holding a lock on the paper tape's file for a while, a second start
# of the application, a pause, and the waits for the second start and the
# quitting copy to end.
slow_sync=$root/slow_sync.so
cc -shared -fPIC -o "$slow_sync" -x c - -ldl <<'EOF' || { echo "no C compiler for the slow disk: skipped"; exit 77; }
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>
static int slow(const char* name, int fd) {
    usleep(2500 * 1000);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
    return real(fd);
}
int fsync(int fd) { return slow("fsync", fd); }
int fdatasync(int fd) { return slow("fdatasync", fd); }
EOF
second_pid=
steps_failed=0
step() {
    case $1 in
        slow_again)
            kill "$app_pid" 2>/dev/null
            wait "$app_pid" 2>/dev/null
            # With the default settings: the tape hidden and not printing.
            find "$XDG_DATA_HOME" -name Settings.txt -delete
            LD_PRELOAD=$slow_sync QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >>"$root/app.log" 2>&1 &
            app_pid=$!
            window=
            for _ in $(seq 1 100); do
                window=$(xdotool search --pid "$app_pid" --onlyvisible --name . 2>/dev/null | head -1)
                [ -n "$window" ] && break
                sleep 0.1
            done
            xdotool windowactivate --sync "$window" >/dev/null 2>&1
            sleep 3
            ;;
        hold_tape)
            tape=$(find "$XDG_DATA_HOME" -name PaperData.txt | head -1)
            /usr/bin/python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "rb")
fcntl.lockf(f, fcntl.LOCK_SH)
time.sleep(14)' "$tape" &
            ;;
        second_start)
            sleep 2
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >"$root/second.log" 2>&1 &
            second_pid=$!
            ;;
        wait) sleep 3 ;;
        second_gone)
            for _ in $(seq 1 50); do
                kill -0 "$second_pid" 2>/dev/null || break
                sleep 0.1
            done
            if kill -0 "$second_pid" 2>/dev/null; then
                echo "FAIL: Escape did not give the second start up"
                steps_failed=1
                kill "$second_pid"
            fi
            ;;
        quit_ended)
            for _ in $(seq 1 400); do
                kill -0 "$app_pid" 2>/dev/null || break
                sleep 0.1
            done
            ;;
    esac
}

# Each case ends with Pause, which the calculator ignores and Orca logs as a
# key: the log is cut there into what each case made Orca say.
while IFS='|' read -r _ _ keys; do
    for key in $keys; do
        case $key in
            run:*)
                step "${key#run:}"
                continue
                ;;
            hold:*)
                xdotool keydown --clearmodifiers "${key#hold:}"
                sleep 0.5
                xdotool keyup "${key#hold:}"
                ;;
            *) xdotool key --clearmodifiers "$key" ;;
        esac
        sleep 0.7
    done
    sleep 1.5
    xdotool key Pause
    sleep 0.5
done < <(cases)

# Orca writes its debug file in blocks: it is whole once Orca has ended.
kill "$app_pid" 2>/dev/null
sleep 1
kill "$orca_pid" 2>/dev/null
for _ in $(seq 1 50); do
    kill -0 "$orca_pid" 2>/dev/null || break
    sleep 0.1
done
kill -9 "$orca_pid" 2>/dev/null
kill "${pids[@]}" 2>/dev/null
[ -n "${Q7N_ORCA_LOG:-}" ] && cp "$log" "$Q7N_ORCA_LOG"

awk 'BEGIN { n = 0 } /event_string=\(Pause\)/ && pressed { n++ } /type=ATSPI_KEY_PRESSED_EVENT/ { pressed = 1; next }
     /type=ATSPI_KEY_RELEASED_EVENT/ { pressed = 0 }
     /SPEECH OUTPUT: / { line = $0; sub(/.*SPEECH OUTPUT: \047/, "", line);
                         # A text of several lines goes on in the lines below.
                         while (line !~ /\047 ?[[{]/ && (getline more) > 0) {
                             sub(/^ +/, "", more); line = line " " more }
                         sub(/\047 ?[[{].*$/, "", line); print n "\t" line }' "$log" >"$root/spoken"

failed=0
i=0
while IFS='|' read -r name expected keys; do
    said=$(awk -F'\t' -v n="$i" '$1 == n { print $2 }' "$root/spoken")
    echo "== $name ($keys)"
    echo "$said" | grep -v '^pause *$' | sed 's/^/   Orca: /'
    rest=$said
    ok=1
    IFS=';' read -ra wants <<<"$expected"
    for want in "${wants[@]}"; do
        if [ "${want#=1:}" != "$want" ]; then
            count=$(grep -cF -- "${want#=1:}" <<<"$said")
            if [ "$count" != 1 ]; then
                echo "   FAIL: Orca said \"${want#=1:}\" $count times, not once"
                ok=0
            fi
            continue
        fi
        if [ "${want#!}" != "$want" ]; then
            if grep -qE -- "${want#!}" <<<"$said"; then
                echo "   FAIL: Orca said what matches \"${want#!}\""
                ok=0
            fi
            continue
        fi
        line=$(grep -nF -- "$want" <<<"$rest" | head -1 | cut -d: -f1)
        if [ -z "$line" ]; then
            echo "   FAIL: Orca did not say \"$want\""
            ok=0
            break
        fi
        rest=$(tail -n +"$((line + 1))" <<<"$rest")
    done
    if [ $ok = 1 ]; then echo "   ok"; else failed=1; fi
    i=$((i + 1))
done < <(cases)
[ "$steps_failed" = 0 ] || failed=1
exit $failed
