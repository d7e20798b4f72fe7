# Two machines on one computer for the end-to-end test and benchmark (source it).
# As root with `ip netns`, each machine is a network namespace, the two joined by a veth pair
# (10.77.0.1/24 host, 10.77.0.2/24 operator); otherwise both share 127.0.0.1 and this says so.
# Each machine has its own Xvfb (1920x1080x24), HOME, XDG_RUNTIME_DIR and LAN broadcast address.
# Everything started here is ended, and the namespaces and folders removed, by the EXIT trap.
#   qv_machines_up                     namespaces (or loopback), both displays, both HOMEs
#   qv_on MACHINE CMD...               runs CMD as that machine (namespace and environment)
#   qv_bg MACHINE LOG CMD...           the same in the background; the pid goes to qv_last_pid
#   qv_host_identity TOOL PASSWORD     unattended password and listen port, as an installer would
#   qv_operator_identity TOOL          ports of the operator's own servers (loopback only)
#   qv_host_start APP [STANDIN]        the real program on the host; waits until it listens
#   qv_agent_user_up                   "agent": a second user of the host machine (its
#                                      namespace and display, a HOME of its own)
# Afterwards: qv_mode (netns|loopback), qv_host_ip, qv_host_port, qv_work, qv_app_pid and
# qv_host_pid (the process that serves sessions: the app, or the stand-in).
qv_work=$(mktemp -d /tmp/qv-e2e.XXXXXX)
chmod 755 "$qv_work"
qv_mode=loopback
qv_host_ip=127.0.0.1
qv_host_port=0
qv_host_pid=""
qv_app_pid=""
qv_argv=()
qv_last_pid=""
qv_pids=()
qv_netns_prefix="qve2e$$"
declare -A qv_display qv_ns qv_broadcast

qv_say() { echo "[e2e] $*" >&2; }

qv_machines_down() {
    local i pid
    for ((i = ${#qv_pids[@]} - 1; i >= 0; i--)); do
        pid=${qv_pids[i]}
        kill -TERM "$pid" 2>/dev/null
    done
    for pid in "${qv_pids[@]}"; do
        for _ in $(seq 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    qv_pids=()
    local ns
    for ns in "${qv_ns[@]}"; do
        [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$qv_work"
}
trap qv_machines_down EXIT
trap 'exit 130' INT TERM

# Namespaces left by a run that was killed outright (its trap never ran).
qv_remove_stale_namespaces() {
    local ns pid
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E '^qve2e[0-9]+[ho]$'); do
        pid=${ns#qve2e}
        pid=${pid%?}
        kill -0 "$pid" 2>/dev/null || ip netns del "$ns" 2>/dev/null
    done
}

qv_make_namespaces() {
    # QV_E2E_LOOPBACK=1 takes the fallback on purpose, to check it where namespaces work.
    [ -z "${QV_E2E_LOOPBACK:-}" ] || return 1
    [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null || return 1
    qv_remove_stale_namespaces
    local h="${qv_netns_prefix}h" o="${qv_netns_prefix}o"
    ip netns add "$h" 2>/dev/null || return 1
    qv_ns[host]=$h
    ip netns add "$o" 2>/dev/null || return 1
    qv_ns[operator]=$o
    # The pair is made inside the host namespace with its peer in the operator's, so it never
    # shows up in (or routes to) this computer's own network.
    ip -n "$h" link add qv0 type veth peer name qv0 netns "$o" || return 1
    ip -n "$h" addr add 10.77.0.1/24 broadcast 10.77.0.255 dev qv0 || return 1
    ip -n "$o" addr add 10.77.0.2/24 broadcast 10.77.0.255 dev qv0 || return 1
    local ns
    for ns in "$h" "$o"; do
        ip -n "$ns" link set lo up && ip -n "$ns" link set qv0 up || return 1
    done
}

# The command line that runs "$@" as MACHINE, in qv_argv. Both env and ip netns exec end in an
# exec, so a process started from it has the pid of the program itself.
qv_command() {
    local machine=$1
    shift
    local prefix=() bind=127.0.0.1
    [ -n "${qv_ns[$machine]:-}" ] && prefix=(ip netns exec "${qv_ns[$machine]}")
    # The operator's own window serves too; its host server stays on its own loopback.
    [ "$machine" != operator ] && bind=${qv_host_ip:-127.0.0.1}
    # XDG folders left unset fall back to the machine's HOME, never to this computer's.
    qv_argv=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME
        HOME="$qv_work/$machine/home" XDG_RUNTIME_DIR="$qv_work/$machine/run"
        DISPLAY="${qv_display[$machine]:-}" QUORVEL_LAN_BROADCAST="${qv_broadcast[$machine]}"
        QUORVEL_HOST_BIND="$bind"
        "${prefix[@]}" "$@")
}

qv_on() {
    qv_command "$@"
    "${qv_argv[@]}"
}

qv_bg() {
    local machine=$1 log=$2
    shift 2
    qv_command "$machine" "$@"
    (exec "${qv_argv[@]}") >"$log" 2>&1 &
    qv_last_pid=$!
    qv_pids+=("$qv_last_pid")
}

# Waits up to $1 tenths of a second for the command to succeed.
qv_wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

qv_start_xvfb() {
    local machine=$1
    local fd_file="$qv_work/$machine/display"
    # Both servers run in this computer's own namespace, where -displayfd sees every display in
    # use: it picks a number by binding the abstract socket, and a server inside a namespace
    # would find the number free there and take over the path socket of a display in use. TCP is
    # off; clients in a namespace cannot reach the abstract socket, only the path socket in
    # /tmp/.X11-unix (the file system is shared), which Xlib falls back to.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
        3>"$fd_file" >"$qv_work/$machine/xvfb.log" 2>&1 &
    qv_pids+=("$!")
    qv_wait_for 100 test -s "$fd_file" || { qv_say "Xvfb for $machine did not start"; return 1; }
    qv_display[$machine]=":$(head -n1 "$fd_file")"
}

# The other machine reaches this display through the path socket: check that, as a client in a
# foreign namespace would.
qv_check_display_reach() {
    local machine=$1 other=$2 prefix=()
    [ -n "${qv_ns[$other]:-}" ] && prefix=(ip netns exec "${qv_ns[$other]}")
    DISPLAY="${qv_display[$machine]}" "${prefix[@]}" xdotool getdisplaygeometry >/dev/null 2>&1
}

qv_machines_up() {
    local m
    for m in host operator; do
        mkdir -p "$qv_work/$m/home" "$qv_work/$m/run"
        chmod 700 "$qv_work/$m/run"
    done
    if qv_make_namespaces; then
        qv_mode=netns
        qv_host_ip=10.77.0.1
        qv_broadcast[host]=10.77.0.255
        qv_broadcast[operator]=10.77.0.255
        qv_say "two network namespaces joined by a veth pair: host $qv_host_ip, operator 10.77.0.2"
    else
        local ns
        for ns in "${qv_ns[@]}"; do ip netns del "$ns" 2>/dev/null; done
        qv_ns=()
        qv_broadcast[host]=127.255.255.255
        qv_broadcast[operator]=127.255.255.255
        qv_say "NOTICE: no network namespaces (needs root and ip netns); both machines on 127.0.0.1"
    fi
    qv_start_xvfb host && qv_start_xvfb operator || return 1
    if [ "$qv_mode" = netns ]; then
        qv_check_display_reach host operator \
            || { qv_say "the host display is not reachable from another namespace"; return 1; }
    fi
    qv_say "displays: host ${qv_display[host]}, operator ${qv_display[operator]}"
}

qv_agent_user_up() {
    mkdir -p "$qv_work/agent/home" "$qv_work/agent/run"
    chmod 700 "$qv_work/agent/run"
    qv_ns[agent]=${qv_ns[host]:-}
    qv_display[agent]=${qv_display[host]}
    qv_broadcast[agent]=${qv_broadcast[host]}
}

qv_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

qv_host_identity() {
    local tool=$1 password=$2
    if [ "$qv_mode" = netns ]; then qv_host_port=47950; else qv_host_port=$(qv_free_port); fi
    printf '%s\n' "$password" | qv_on host "$tool" set-unattended-password || return 1
    qv_on host "$tool" set-listen-port "$qv_host_port" || return 1
    qv_on host "$tool" set-device-name "E2E-Host" || return 1
}

# The operator's window runs its own servers; on a shared 127.0.0.1 they need other ports than
# the host's.
qv_operator_identity() {
    local tool=$1 what
    [ "$qv_mode" = loopback ] || return 0
    for what in listen relay web; do
        qv_on operator "$tool" "set-$what-port" "$(qv_free_port)" || return 1
    done
}

qv_host_listening() {
    qv_on host ss -Hltn "sport = :$qv_host_port" | grep -q LISTEN
}

qv_app_window_up() {
    DISPLAY="${qv_display[host]}" xdotool search --name '^Quorvel v' >/dev/null 2>&1
}

# Starts the real, unchanged program on the host's display and waits until it listens.
qv_host_start() {
    local app=$1
    qv_bg host "$qv_work/host/app.log" "$app"
    qv_app_pid=$qv_last_pid
    qv_host_pid=$qv_app_pid
    qv_wait_for 300 qv_app_window_up || { qv_say "the app showed no window"; return 1; }
    # The host server starts before the window is shown; a short grace covers a slow start.
    qv_wait_for 100 qv_host_listening || { qv_say "the app does not listen on port $qv_host_port"; return 1; }
    qv_say "the app listens on $qv_host_ip:$qv_host_port"
}
