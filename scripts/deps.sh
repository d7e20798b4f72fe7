#!/usr/bin/env bash
# The one list of Debian packages the project needs, and the installer both README commands use.
# Sourced by run.sh and test.sh: `qv_install_deps` installs whatever is missing.

QV_DEBIAN_PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-format
    clang libclang-rt-14-dev
    qtbase5-dev libqt5svg5
    libssl-dev libsodium-dev
    libavcodec-dev libavformat-dev libavutil-dev libavfilter-dev libswscale-dev libyuv-dev libjpeg-dev
    libx11-dev libxext-dev libxtst-dev libxdamage-dev libxfixes-dev libxrandr-dev
    libgtest-dev libgmock-dev
    libmicrohttpd-dev chromium chromium-driver python3-selenium
    xvfb xauth x11-apps xdotool xclip ffmpeg python3
    fonts-roboto fonts-dejavu-core fonts-symbola qttranslations5-l10n
    libzip-dev unzip
    iproute2 procps
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 fonts-wine googletest
    autoconf automake libtool nasm make perl xz-utils dpkg-dev libz-mingw-w64-dev
)

qv_missing_packages() {
    local pkg missing=()
    for pkg in "${QV_DEBIAN_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$pkg")
    done
    echo "${missing[@]}"
}

qv_install_deps() {
    local missing
    missing=$(qv_missing_packages)
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing Debian packages: $missing"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}
