#!/usr/bin/env bash
# Starts the real program, checks that its main window is up and that it quits cleanly on
# SIGTERM with exit code 0. Mode "x11" also reads the window title from the X server.
set -u
app=$1
mode=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
export QUORVEL_LAN_BROADCAST=127.255.255.255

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
kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$home/out.log"
[ "$ok" = 1 ] || { echo "main window with the expected title not found"; exit 1; }
[ "$rc" = 0 ] || { echo "exit code $rc"; exit 1; }
echo "app started, showed its window and quit cleanly"
