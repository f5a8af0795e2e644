#!/usr/bin/env bash
# End to end, as a user works it: starts q7n-classic in a virtual X server
# with fresh data folders, types a calculation into the window, quits with
# Ctrl+Q, starts again and checks that the machine state came back; with
# the paper tape shown and Trace on, the typed keys are printed on the tape,
# written to PaperData.txt at the quit and kept at the next start. Last the
# number format is changed to SCI in the settings window (opened with g ON,
# closed with Escape): it is saved at the quit, and after the next start a
# typed number is printed in the SCI form. Then the keyboard as a user
# works it: digits typed after a menu was opened and closed with Escape
# reach the calculator, keys typed 12 ms apart are each a press, Return
# held to close an alert types nothing, keys held down while the X server repeats them
# (Return after f, PREFIX; 9 after g in program mode, MEM; SST; ON; R/S)
# act once, a released digit reaches the display at once, with no further
# event, and a held + shows each repeat on the display.
#   e2e.sh path/to/q7n-classic [screenshot.png]
# The last check needs the release_to_display tool of the same build, named
# by Q7N_RELEASE_TO_DISPLAY (ctest sets it); without it, it is skipped.
# Exit 77 (skipped) only when xvfb-run is missing.
set -euo pipefail

app=$(readlink -f "$1")
shot=${2:-}

. "$(dirname "$0")/under_xvfb.sh"

main_window=
make_xdg_folders "$root"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
folder="$root/data/OrvaneSoftware/Orvane-Q7N Classic"
memory="$folder/Memory.txt"
tape="$folder/PaperData.txt"

# Starts the application and waits until its window has the keyboard.
start() {
    start_app
    sleep 0.5
}

member() { # the text of one member of Memory.txt
    grep -o "\"$1\":[^,}]*" "$memory" | head -1
}

has_row() { # a whole line of PaperData.txt
    grep -qxF "$1" "$tape"
}

# The tape shown and trace mode on from the first start.
mkdir -p "$folder"
printf '{"TRACE": true, "WTape": true}' >"$folder/Settings.txt"

# First run: 12 ENTER 3 + gives 15; STO 1 keeps it in register 1.
start
xdotool type --delay 60 "12"
xdotool key Return
xdotool type --delay 60 "3+s1"
[ -n "$shot" ] && { sleep 0.3; import -window root "$shot" || true; }
quit
[ -f "$memory" ] || fail "Memory.txt was not written"
[ "$(member Stk-X)" = '"Stk-X":15.0' ] || fail "first run: X is $(member Stk-X), not 15"
[ "$(member REG-01)" = '"REG-01":15.0' ] || fail "first run: R1 is $(member REG-01), not 15"
[ -f "$tape" ] || fail "PaperData.txt was not written"
has_row $'[ ENTER ]\t 12.00' || fail "first run: no ENTER row on the tape: $(cat "$tape")"
grep -q $'\t 15.00$' "$tape" || fail "first run: no row with 15.00 on the tape: $(cat "$tape")"
first_tape=$(cat "$tape")

# Second run: 1 + works on the restored X.
start
xdotool type --delay 60 "1+"
quit
[ "$(member Stk-X)" = '"Stk-X":16.0' ] || fail "second run: X is $(member Stk-X), not 16: the state did not come back"
[ "$(member REG-01)" = '"REG-01":15.0' ] || fail "second run: R1 is $(member REG-01), not 15"
[ "$(head -c ${#first_tape} "$tape")" = "$first_tape" ] || fail "second run: the first run's rows did not come back"
grep -q $'\t 16.00$' "$tape" || fail "second run: no row with 16.00 on the tape: $(cat "$tape")"

# Third run: g ON opens the settings window with the number format's pop-up
# focused; Down picks SCI, applied at once; Escape closes the window.
start
xdotool type --delay 60 "gq"
settings=$(timeout 10 xdotool search --sync --onlyvisible --name '^Calculator Settings$' | head -1) ||
    fail "g ON did not open the settings window"
xdotool windowfocus --sync "$settings"
sleep 0.3
xdotool key Down
sleep 0.3
[ -n "$shot" ] && { import -window root "${shot%.png}-settings.png" || true; }
xdotool key Escape
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Calculator Settings$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Calculator Settings$' >/dev/null 2>&1 && fail "Escape did not close the settings window"
xdotool windowfocus --sync "$main_window"
sleep 0.3
quit
grep -q '"FIXM":"SCI"' "$folder/Settings.txt" || fail "third run: SCI was not saved: $(cat "$folder/Settings.txt")"

# Fourth run: the setting came back, and a typed number is printed in SCI.
start
xdotool type --delay 60 "2"
xdotool key Return
quit
grep -q '"FIXM":"SCI"' "$folder/Settings.txt" || fail "fourth run: SCI did not come back"
grep -qE $'^\\[ ENTER \\]\t 2\\.0+E\\+00$' "$tape" ||
    fail "fourth run: 2 ENTER is not printed in SCI: $(tail -3 "$tape")"
# Fifth run: 125, the File menu opened with the mouse and closed with
# Escape, then 34: every digit reaches the calculator.
start
xdotool type --delay 60 "125"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
xdotool mousemove $((X + 20)) $((Y + 10)) click 1
sleep 0.5
xdotool key Escape
sleep 0.3
xdotool type --delay 60 "34"
[ -n "$shot" ] && { sleep 0.3; import -window root "${shot%.png}-menu-closed.png" || true; }
quit
[ "$(member Stk-X)" = '"Stk-X":12534.0' ] ||
    fail "fifth run: X is $(member Stk-X), not 12534: keys typed after the menu closed were lost"

# Keys sent 12 ms apart, as typing tools and on-screen keyboards send them:
# the second f is a press of its own, not a repeat, so 1 2 f f 3 is 123
# with no prefix left on.
start
xdotool type --delay 12 "12ff3"
sleep 0.3
quit
[ "$(member Stk-X)" = '"Stk-X":123.0' ] ||
    fail "quick keys: X is $(member Stk-X) after 1 2 f f 3 typed 12 ms apart, not 123"

# Return held on an error alert closes it on its press; the X server's
# repeats of Return (after 250 ms, 30 a second) never reach the calculator
# as ENTER: after 7 ENTER 0 1/x the stack keeps the 7 in Y and the 123
# that came back from the run before in Z.
start
xset r rate 250 30
xdotool type --delay 60 "7"
xdotool key Return
xdotool type --delay 60 "0x"
for _ in $(seq 1 50); do
    [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
done
[ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -ge 2 ] || fail "1/x of 0 showed no alert"
sleep 0.3
xdotool keydown Return
sleep 1.2
xdotool keyup Return
sleep 0.3
xset r rate
quit
stack="$(member Stk-X) $(member Stk-Y) $(member Stk-Z)"
[ "$stack" = '"Stk-X":0.0 "Stk-Y":7.0 "Stk-Z":123.0' ] ||
    fail "Return held on the alert: the stack is $stack, not 0 7 123: its repeats reached the calculator"

# Sixth run: keys held for 1.5 s while the X server repeats them. PREFIX
# (f, Return held) only shows the mantissa: the stack stays 4 3 2 1. MEM
# (g, 9 held) in program mode stores no step.
start
xdotool type --delay 60 "1"
xdotool key Return
xdotool type --delay 60 "2"
xdotool key Return
xdotool type --delay 60 "3"
xdotool key Return
xdotool type --delay 60 "4f"
xdotool keydown Return
sleep 1.5
xdotool keyup Return
sleep 0.3
xdotool type --delay 60 "fRg"
xdotool keydown 9
sleep 1.5
xdotool keyup 9
sleep 0.3
xdotool type --delay 60 "fR"
quit
stack="$(member Stk-X) $(member Stk-Y) $(member Stk-Z) $(member Stk-T)"
[ "$stack" = '"Stk-X":4.0 "Stk-Y":3.0 "Stk-Z":2.0 "Stk-T":1.0' ] ||
    fail "sixth run: the stack is $stack after PREFIX was held, not 4 3 2 1"
! grep -q '"PRG-' "$memory" || fail "sixth run: holding MEM stored program steps: $(grep -o '"PRG-[^,}]*' "$memory" | head -5)"

# Seventh run: SST held for 1.5 s in run mode executes one program line.
# The program is + + +, the pointer is set to line 1 with GTO . 001 and the
# stack holds 4 3 2 1: one step leaves 7 2 1 1, a repeated one more.
start
xdotool type --delay 60 "fR+++fR1"
xdotool key Return
xdotool type --delay 60 "2"
xdotool key Return
xdotool type --delay 60 "3"
xdotool key Return
xdotool type --delay 60 "4gD.001"
xdotool keydown S
sleep 1.5
xdotool keyup S
sleep 0.3
quit
stack="$(member Stk-X) $(member Stk-Y) $(member Stk-Z) $(member Stk-T)"
[ "$stack" = '"Stk-X":7.0 "Stk-Y":2.0 "Stk-Z":1.0 "Stk-T":1.0' ] ||
    fail "seventh run: the stack is $stack after SST was held, not 7 2 1 1"

# Eighth run: 5 pressed, drawn down, then released, and nothing sent after
# the release: the display shows the digit at once, not after a wait for a
# repeat press that never comes. Timed from outside (release_to_display:
# XTEST and DAMAGE), the best of five releases reaches the display within
# 20 ms. The best, so that slow rounds on a loaded machine cannot fail it,
# while a release held back by a timer (40 ms from the moment the release
# is read) can never pass, however fast the machine.
if [ -n "${Q7N_RELEASE_TO_DISPLAY:-}" ]; then
    start
    times=$("$Q7N_RELEASE_TO_DISPLAY" "$main_window" 5 5) || fail "eighth run: release_to_display failed"
    best=$(printf '%s\n' $times | sort -n | head -1)
    quit
    [ "$(member Stk-X)" = '"Stk-X":55555.0' ] ||
        fail "eighth run: X is $(member Stk-X), not 55555: a press or release of 5 was lost or repeated"
    awk -v best="$best" 'BEGIN { exit !(best < 20) }' ||
        fail "eighth run: a released 5 reached the display in $best ms at best, not within 20 ms (each:" $times")"
else
    echo "Q7N_RELEASE_TO_DISPLAY is not set: the release-to-display check is skipped"
fi

# Ninth run: X, Y, Z and T at 1, then + held for 2 s while the X server
# repeats it (after 200 ms, 30 times a second): each repeat is a press and a
# release, so the display follows the sum as it grows and the window shows
# many looks during the hold, not one. Then 3 ENTER f, ENTER held (PREFIX)
# and 7 held inside it for 1.5 s: 7 repeats up to the digit limit, its
# repeats being its own, not PREFIX's. Looks are counted from outside
# (window_looks, named by Q7N_WINDOW_LOOKS; ctest sets it), with data
# folders of its own: no tape or trace printing changes the window.
if [ -n "${Q7N_WINDOW_LOOKS:-}" ]; then
    command -v xset >/dev/null || fail "ninth run: xset is not installed"
    saved_folders=("$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$memory")
    make_xdg_folders "$root/held"
    export XDG_DATA_HOME="$root/held/data" XDG_CONFIG_HOME="$root/held/config"
    memory="$XDG_DATA_HOME/OrvaneSoftware/Orvane-Q7N Classic/Memory.txt"
    start
    # Set while the application is connected: the X server resets its
    # keyboard when its last client leaves.
    xset r rate 200 30
    xdotool type --delay 60 "1"
    xdotool key --delay 60 Return Return Return
    sleep 0.3
    xdotool keydown plus
    looks=$("$Q7N_WINDOW_LOOKS" "$main_window" 2000) || { xdotool keyup plus; fail "ninth run: window_looks failed"; }
    xdotool keyup plus
    sleep 0.3
    xdotool type --delay 60 "3"
    xdotool key Return
    xdotool type --delay 60 "f"
    xdotool keydown Return
    sleep 0.3
    xdotool keydown 7
    sleep 1.5
    xdotool keyup 7
    xdotool keyup Return
    sleep 0.3
    xset r rate
    quit
    [ "${looks%% *}" -ge 10 ] ||
        fail "ninth run: the window showed ${looks%% *} looks in ${looks#* } drawings while + was held, not 10 or more"
    [ "$(member Stk-X)" = '"Stk-X":7777777777.0' ] ||
        fail "ninth run: X is $(member Stk-X) after 7 was held inside a held PREFIX, not 7777777777"
    export XDG_DATA_HOME="${saved_folders[0]}" XDG_CONFIG_HOME="${saved_folders[1]}"
    memory=${saved_folders[2]}
else
    echo "Q7N_WINDOW_LOOKS is not set: the held-key display check is skipped"
fi

# Tenth run: the keys that switch something act once however long they are
# held, the X server repeating them (after 200 ms, 30 times a second). 12,
# then ON held for 1 s: the window draws nothing while it is held (no
# flicker of the display and the menus at the repeat rate), and once it is
# let go the calculator is off, so the 5 typed next is lost; ON switches it
# on again and 3 is typed: X is 123. Then R/S held for 2 s with no program:
# one run, so the tape has one RUN row and one STOP row.
if [ -n "${Q7N_WINDOW_LOOKS:-}" ]; then
    command -v xset >/dev/null || fail "tenth run: xset is not installed"
    saved_folders=("$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$memory" "$tape")
    make_xdg_folders "$root/switching"
    export XDG_DATA_HOME="$root/switching/data" XDG_CONFIG_HOME="$root/switching/config"
    held_folder="$XDG_DATA_HOME/OrvaneSoftware/Orvane-Q7N Classic"
    memory="$held_folder/Memory.txt"
    tape="$held_folder/PaperData.txt"
    mkdir -p "$held_folder"
    printf '{"TRACE": true, "WTape": true}' >"$held_folder/Settings.txt"
    start
    xset r rate 200 30
    xdotool type --delay 60 "12"
    sleep 0.3
    xdotool keydown q
    sleep 0.15
    looks=$("$Q7N_WINDOW_LOOKS" "$main_window" 1000) || { xdotool keyup q; fail "tenth run: window_looks failed"; }
    xdotool keyup q
    sleep 0.3
    xdotool type --delay 60 "5q3"
    sleep 0.3
    xdotool keydown R
    sleep 2
    xdotool keyup R
    sleep 0.5
    xset r rate
    quit
    [ "${looks#* }" -le 2 ] ||
        fail "tenth run: the window was drawn ${looks#* } times in 1 s while ON was held, not 2 at most"
    [ "$(member Stk-X)" = '"Stk-X":123.0' ] ||
        fail "tenth run: X is $(member Stk-X), not 123: ON held did not leave the calculator off"
    runs=$(grep -c '^\[ R/S \]->RUN' "$tape" || true)
    stops=$(grep -c '^\[ R/S \]->STOP' "$tape" || true)
    [ "$runs $stops" = "1 1" ] ||
        fail "tenth run: R/S held printed $runs RUN and $stops STOP rows, not one of each: $(grep -F 'R/S' "$tape" | head -5)"
    export XDG_DATA_HOME="${saved_folders[0]}" XDG_CONFIG_HOME="${saved_folders[1]}"
    memory=${saved_folders[2]}
    tape=${saved_folders[3]}
else
    echo "Q7N_WINDOW_LOOKS is not set: the check of the switching keys held is skipped"
fi

# Signals from outside quit as Ctrl+Q does: SIGTERM (log-out, shut-down)
# after 12 was typed leaves X = 12 in Memory.txt, SIGHUP (the terminal
# closed) after 7 leaves X = 7 over the 12 that came back. With Settings.txt
# a folder, SIGTERM tells the failed save on the standard error and ends,
# with no box to wait on; Ctrl+Q shows its box, and a SIGTERM while it waits
# ends the process all the same.
end_by_signal() { # signal; the application started last must end with code 0 within 20 s
    kill -s "$1" "$app_pid"
    wait_for_end "the application" "SIG$1"
}
app_windows() { # how many windows of the application are shown
    xdotool search --onlyvisible --name '^Orvane-Q7N Classic$' 2>/dev/null | wc -l
}
start
xdotool type --delay 60 "12"
end_by_signal TERM
[ "$(member Stk-X)" = '"Stk-X":12.0' ] || fail "SIGTERM: X is $(member Stk-X), not 12: the session was lost"
start
xdotool type --delay 60 "7"
end_by_signal HUP
stack="$(member Stk-X) $(member Stk-Y)"
[ "$stack" = '"Stk-X":7.0 "Stk-Y":12.0' ] || fail "SIGHUP: X and Y are $stack, not 7 and 12"
start
mv "$folder/Settings.txt" "$root/Settings.kept"
mkdir "$folder/Settings.txt"
xdotool type --delay 60 "3"
end_by_signal TERM
grep -qF "Error Saving 'Settings'" "$root/app.log" ||
    fail "SIGTERM with Settings.txt a folder: the failed save was not told on the standard error"
stack="$(member Stk-X) $(member Stk-Y)"
[ "$stack" = '"Stk-X":3.0 "Stk-Y":7.0' ] || fail "SIGTERM with Settings.txt a folder: X and Y are $stack, not 3 and 7"
start
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 1 100); do
    [ "$(app_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(app_windows)" -ge 2 ] || fail "Ctrl+Q with Settings.txt a folder: no \"Error Saving\" box"
kill -0 "$app_pid" 2>/dev/null || fail "Ctrl+Q with Settings.txt a folder: the application ended without its box"
end_by_signal TERM
rmdir "$folder/Settings.txt"
mv "$root/Settings.kept" "$folder/Settings.txt"

# The X server goes away (its machine's session ends, its connection
# breaks) after 42 ENTER: the toolkit ends the process, and the state is
# saved first, X = 42. A server of its own, so that the tests above keep theirs.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 200); do
    grep -q . "$root/display" 2>/dev/null && break
    sleep 0.1
done
grep -q . "$root/display" || fail "the second X server did not start"
first_display=$DISPLAY
export DISPLAY=":$(head -1 "$root/display")"
start
xdotool type --delay 60 "42"
xdotool key Return
sleep 0.3
kill "$server_pid"
for _ in $(seq 1 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the X server went away and the application did not end"
wait "$app_pid" || true
app_pid=
wait "$server_pid" || true
export DISPLAY=$first_display
[ "$(member Stk-X)" = '"Stk-X":42.0' ] || fail "the X server went away: X is $(member Stk-X), not 42: the session was lost"

echo "e2e: state, paper tape and the number format kept across a restart; typed keys survive a closed menu and held keys act once; SIGTERM, SIGHUP and a lost X server keep the session"
