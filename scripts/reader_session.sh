# shellcheck shell=bash
# Sourced, not run: the private desktop in which the scripts beside it run
# the application with the Orca screen reader. A script starts the X server
# itself, runs its own second half inside a private D-Bus session on it,
# and ends both once that half is done:
#
#   start_x DISPLAY LOG      a private X server on :DISPLAY (output to LOG)
#   end_x ROOT               after the session: its speech dispatcher and
#                            the X server end
#
# and, inside the session:
#
#   private_home ROOT        HOME and the XDG folders below ROOT, and a
#                            speech dispatcher with only its dummy module
#   start_openbox LOG        the window manager
#   start_orca ATSPI_LOG ORCA_LOG [ORCA OPTIONS...]
#                            the accessibility bus, then Orca (braille off),
#                            after private_home, with DISPLAY set
#
# The processes started inside the session are in `pids`, Orca's in
# `orca_pid`: the script ends them as its measurement needs.

atspi_launcher=/usr/libexec/at-spi-bus-launcher
pids=()

start_x() {
    Xvfb ":$1" -screen 0 1280x900x24 -nolisten tcp >"$2" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$1" ] && break
        sleep 0.1
    done
}

end_x() {
    # The speech dispatcher leaves the session as a daemon of its own.
    for pid in $(pgrep -f "socket-path $1/runtime/"); do kill "$pid" 2>/dev/null; done
    # Gone before the next start on the same display, which would find
    # its lock and not start.
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
}

private_home() {
    export HOME=$1/home XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data
    export XDG_RUNTIME_DIR=$1/runtime XDG_CACHE_HOME=$1/cache
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Nothing is heard, and Orca still logs each utterance.
    printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
}

start_openbox() {
    openbox >"$1" 2>&1 &
    pids+=($!)
}

start_orca() {
    local atspi_log=$1 orca_log=$2
    shift 2
    "$atspi_launcher" --launch-immediately >"$atspi_log" 2>&1 &
    pids+=($!)
    sleep 1
    # Orca under a name of its own: `orca --replace` ends every Orca of the
    # user, a screen reader in use or a run on another display among them.
    local name="orca-x${DISPLAY#:}"
    sed -e "s/setProcessName('orca')/setProcessName('$name')/" -e "s/-x orca'/-x $name'/" \
        "$(command -v orca)" >"$XDG_RUNTIME_DIR/$name"
    chmod +x "$XDG_RUNTIME_DIR/$name"
    "$XDG_RUNTIME_DIR/$name" -d braille "$@" >"$orca_log" 2>&1 &
    # shellcheck disable=SC2034 # read by the script that sourced this
    orca_pid=$!
    sleep 5
}
