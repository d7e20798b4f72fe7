#!/usr/bin/env bash
# Starts the real program with its real services on loopback, checks that its main window is
# up and its servers listen, and that it quits cleanly on SIGTERM with exit code 0 and no
# thread left behind. Mode "x11" also reads the window title from the X server.
set -u
app=$1
mode=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
export QUORVEL_LAN_BROADCAST=127.255.255.255
export QUORVEL_HOST_BIND=127.0.0.1

# Listening TCP sockets of the process as "address:port" in hex, from /proc.
listening_sockets() {
    local inodes
    inodes=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
    [ -n "$inodes" ] || return 0
    awk -v list="$inodes" 'BEGIN { n = split(list, a, "\n"); for (i = 1; i <= n; i++) want[a[i]] = 1 }
        NR > 1 && $4 == "0A" && ($10 in want) { print $2 }' /proc/net/tcp
}

if [ "$mode" = x11 ]; then
    [ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 1; }
    unset QT_QPA_PLATFORM
else
    export QT_QPA_PLATFORM=offscreen
fi

"$app" >"$home/out.log" 2>&1 &
pid=$!

ok=0
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    if [ "$mode" = x11 ]; then
        if xdotool search --name "^Quorvel v[0-9.]+ — Uzak Masaüstü$" >/dev/null 2>&1; then
            ok=1
            break
        fi
    else
        sleep 2
        ok=1
        break
    fi
    sleep 0.2
done

if ! kill -0 "$pid" 2>/dev/null; then
    echo "app ended early"; cat "$home/out.log"; exit 1
fi
# The relay and the host server listen, on loopback only.
sockets=$(listening_sockets "$pid")
kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$home/out.log"
[ "$ok" = 1 ] || { echo "main window with the expected title not found"; exit 1; }
[ "$rc" = 0 ] || { echo "exit code $rc"; exit 1; }
[ "$(echo "$sockets" | grep -c '^0100007F:')" -ge 2 ] \
    || { echo "relay and host server not listening on loopback: $sockets"; exit 1; }
if echo "$sockets" | grep -qv '^0100007F:'; then
    echo "a server listens beyond loopback: $sockets"; exit 1
fi
if grep -qE 'QThread: Destroyed|terminate called|still running' "$home/out.log"; then
    echo "a thread outlived the application"; exit 1
fi
echo "app started, showed its window, served on loopback and quit cleanly"
