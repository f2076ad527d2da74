# A private PulseAudio server for tests and benchmarks, sourced by bash scripts:
#   pulse_start DIR SINK   starts one in DIR (its runtime folder, socket, home and log
#                          DIR/server.log) with one null sink named SINK that plays in real time,
#                          no other module and no idle exit; exports what clients need to find it
#                          and sets PULSE_PID. Returns 1, the log on stderr, if it does not answer
#                          within 10 s. The caller ends PULSE_PID.
pulse_start() { # dir sink
    local dir=$1 sink=$2
    mkdir -p "$dir/runtime" "$dir/home"
    export HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime
    export PULSE_SERVER=unix:$dir/runtime/socket
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/server.log" \
        --load="module-null-sink sink_name=$sink rate=44100" \
        --load="module-native-protocol-unix socket=$dir/runtime/socket auth-anonymous=1" >/dev/null 2>&1 &
    PULSE_PID=$!
    local _
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "PulseAudio did not start:" >&2
    cat "$dir/server.log" >&2
    return 1
}
