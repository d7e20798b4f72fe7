#!/bin/sh
# Quorvel erişim ajanı kurucusu (Linux). Bu paketi bu kullanıcı için kurar, ayarlarını
# uygular, otomatik başlangıcı kurar, ajanı bu oturumun ekranında başlatır ve bu makinenin
# Cihaz ID'sini ve parmak izini yazar. Yönetici (root) olarak çalışırsa eksik kütüphaneleri
# apt ile kurabilir.
set -u

here=$(cd "$(dirname "$0")" && pwd)
dest=${XDG_DATA_HOME:-$HOME/.local/share}/quorvel/agent
agent=$dest/quorvel
pid_file=$dest/agent.pid
log_file=$dest/agent.log
# Debian packages of the libraries the agent is linked against.
debian_packages="libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libqt5svg5 libsodium23
libssl3 libavcodec59 libavformat59 libavutil57 libavfilter8 libswscale6 libyuv0 libjpeg62-turbo
libx11-6 libxext6 libxtst6 libxdamage1 libxfixes3 libxrandr2 libzip4"

say() { printf '%s\n' "$*"; }
fail() {
    printf 'HATA: %s\n' "$*" >&2
    exit 1
}

missing_libraries() {
    ldd "$here/linux/quorvel" 2>/dev/null | awk '/not found/ { print $1 }' | tr '\n' ' '
}

check_libraries() {
    missing=$(missing_libraries)
    [ -z "$missing" ] && return 0
    say "Eksik çalışma kütüphaneleri: $missing"
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
        say "Eksik kütüphaneler apt ile kuruluyor..."
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q $debian_packages \
            || fail "Kütüphaneler apt ile kurulamadı."
        missing=$(missing_libraries)
        [ -z "$missing" ] && return 0
        fail "Kurulumdan sonra da eksik kütüphaneler var: $missing"
    fi
    fail "Bu kütüphaneleri yönetici olarak kurun (örneğin: sudo apt-get install" \
        "$(printf "%s" "$debian_packages" | tr "\n" " ")) ve kurucuyu yeniden çalıştırın."
}

# Agents of this installation that still run, started by an earlier run of this installer or
# by the autostart: known by their program file, so no other program is ever touched.
running_agents() {
    for link in /proc/[0-9]*/exe; do
        [ "$(readlink "$link" 2>/dev/null)" = "$agent" ] || continue
        pid=${link#/proc/}
        printf '%s ' "${pid%/exe}"
    done
}

stop_previous_agent() {
    rm -f "$pid_file"
    pids=$(running_agents)
    [ -n "$pids" ] || return 0
    say "Önceki ajan durduruluyor (süreç $pids)..."
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null
    tries=0
    while [ -n "$(running_agents)" ] && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -z "$(running_agents)" ] || fail "Önceki ajan durmadı (süreç $pids); kapatıp yeniden deneyin."
}

install_files() {
    mkdir -p "$dest" && chmod 700 "$dest" || fail "Klasör oluşturulamadı: $dest"
    for file in "$here"/linux/*; do
        name=$(basename "$file")
        # A new name first, then a rename: a program that still runs is never overwritten.
        cp "$file" "$dest/.$name.new" && mv -f "$dest/.$name.new" "$dest/$name" \
            || fail "Dosya kopyalanamadı: $dest/$name"
    done
    chmod 700 "$agent"
}

start_agent() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "Ekran oturumu bulunamadı: ajan bir sonraki oturum açılışında kendiliğinden başlar."
        return 0
    fi
    cd "$dest" || fail "Klasöre geçilemedi: $dest"
    nohup "$agent" >"$log_file" 2>&1 </dev/null &
    echo "$!" >"$pid_file"
    sleep 2
    kill -0 "$(cat "$pid_file")" 2>/dev/null || fail "Ajan başlatılamadı; ayrıntılar: $log_file"
    say "Ajan bu ekranda başlatıldı (süreç $(cat "$pid_file"))."
}

say "Quorvel erişim ajanı kuruluyor: $dest"
[ -x "$here/linux/quorvel" ] || fail "Pakette Linux ajanı yok: $here/linux/quorvel"
[ -f "$here/agent_preset.json" ] || fail "Pakette ayar dosyası yok: $here/agent_preset.json"
check_libraries
stop_previous_agent
install_files
# Applies the preset, installs the autostart and prints the device ID and fingerprint.
"$agent" --agent-setup "$here/agent_preset.json" || fail "Ajan ayarları uygulanamadı."
start_agent
say "Kurulum tamamlandı. Cihaz ID'sini ve parmak izini bağlanacak yöneticiyle karşılaştırın."
