#!/usr/bin/env bash
# The Windows build's libraries, cross-built with Debian's MinGW-w64 (posix threads) from
# Debian's own source packages, Debian's patches applied, into one prefix:
#   Qt 5.15 qtbase, libsodium, OpenSSL's libcrypto, libjpeg-turbo, libzip, x264, FFmpeg
#   (avcodec, avutil, swscale), libyuv, libmicrohttpd; zlib from libz-mingw-w64-dev.
#
# Sourced (qv_win_deps, which sets QV_WIN_PREFIX) or run (prints the prefix on stdout).
# The prefix lives in a cache outside the checkout, keyed by a hash of this script and the
# source versions apt would fetch; a miss rebuilds it, a hit costs one `apt-get update` of a
# private source list. Nothing but Debian's source packages is ever downloaded.
#
# Environment: QV_WIN_CACHE (default /var/cache/quorvel/win-deps), JOBS (default nproc).

QV_WIN_HOST=x86_64-w64-mingw32
QV_WIN_SOURCES=(qtbase-opensource-src libsodium openssl libjpeg-turbo libzip x264 ffmpeg libyuv
    libmicrohttpd)

qv_win_say() { printf '[deps-win] %s\n' "$*" >&2; }

# A private deb-src state derived from this machine's own apt sources (same mirror and suites),
# so /etc/apt is left alone and no host name is written here.
qv_win_apt_prepare() {
    local aptd=$1 f
    mkdir -p "$aptd/lists/partial"
    : >"$aptd/debsrc.sources"
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -e $f ]] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$aptd/debsrc.sources"
        echo >>"$aptd/debsrc.sources"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$aptd/debsrc.list" || true
    fi
    QV_WIN_APT=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$aptd"
        -o "Dir::State::Lists=$aptd/lists" -o Debug::NoLocking=1)
    apt-get "${QV_WIN_APT[@]}" update -qq
}

# The newest version of each source package, one "name version" line each.
qv_win_source_versions() {
    local pkg v
    for pkg in "${QV_WIN_SOURCES[@]}"; do
        v=$(apt-cache "${QV_WIN_APT[@]}" showsrc --only-source "$pkg" 2>/dev/null \
            | sed -n 's/^Version: //p' | sort -V | tail -n1)
        [[ -n $v ]] || return 1
        echo "$pkg $v"
    done
}

qv_win_script_hash() { sha256sum "${BASH_SOURCE[0]}" | cut -c1-16; }

# qv_win_deps: sets QV_WIN_PREFIX to a complete prefix, building it on a cache miss.
qv_win_deps() {
    local cache=${QV_WIN_CACHE:-/var/cache/quorvel/win-deps} shash key versions
    mkdir -p "$cache"
    shash=$(qv_win_script_hash)
    if qv_win_apt_prepare "$cache/apt" && versions=$(qv_win_source_versions); then
        key=$shash-$(sha256sum <<<"$versions" | cut -c1-16)
    else
        # No source index (no network): an earlier build of this script is still good.
        key=$(cd "$cache" && ls -d "$shash"-* 2>/dev/null | while read -r d; do
            [[ -e $d/complete ]] && echo "$d"; done | tail -n1)
        [[ -n $key ]] || { qv_win_say "no source index and no cached prefix"; return 1; }
        qv_win_say "source index unreachable, using the cached $key"
    fi
    QV_WIN_PREFIX=$cache/$key/prefix
    if [[ -e $cache/$key/complete ]]; then
        qv_win_say "cache hit: $QV_WIN_PREFIX"
        return 0
    fi
    qv_win_say "cache miss ($key): building every library (about 10 minutes)"
    local t0=$SECONDS
    # Not in a condition: bash would ignore set -e inside the subshell.
    local rc
    set +e
    (qv_win_build_all "$cache" "$cache/$key")
    rc=$?
    set -e
    ((rc == 0)) || { qv_win_say "build failed"; return 1; }
    echo "$versions" >"$cache/$key/versions.txt"
    date -u +%FT%TZ >"$cache/$key/complete"
    qv_win_say "built in $((SECONDS - t0)) s"
    # Older keys are of no further use.
    local d
    for d in "$cache"/*-*; do
        [[ $d == "$cache/$key" || ! -d $d ]] || rm -rf "$d"
    done
}

# ------------------------------------------------------------------ the build (a subshell)
qv_win_build_all() {
    set -euo pipefail
    local cache=$1 out=$2
    PREFIX=$out/prefix
    SRC=$cache/src
    BLD=$out/build
    LOG=$out/logs
    JOBS=${JOBS:-$(nproc)}
    rm -rf "$out" && mkdir -p "$SRC" "$BLD" "$LOG" "$PREFIX"
    CC_W=$QV_WIN_HOST-gcc-posix
    CXX_W=$QV_WIN_HOST-g++-posix
    qv_win_check_posix_toolchain
    qv_win_write_toolchain
    export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:/usr/$QV_WIN_HOST/lib/pkgconfig
    export PKG_CONFIG_SYSROOT_DIR= PKG_CONFIG_PATH=
    local dep
    for dep in qt sodium openssl jpeg zip x264 ffmpeg yuv mhd; do
        local t0=$SECONDS
        local rc
        set +e
        (set -e; qv_win_build_"$dep")
        rc=$?
        set -e
        if ((rc != 0)); then
            qv_win_say "$dep failed; the end of its log:"
            tail -n 30 "$LOG/$dep.log" >&2 || true
            return 1
        fi
        qv_win_say "$dep: $((SECONDS - t0)) s"
    done
    qv_win_copy_runtime
    rm -rf "$BLD"
}

# Qt's win32-g++ mkspec calls plain x86_64-w64-mingw32-g++: it must be the posix variant, as
# std::thread needs, or Qt and the rest would use different thread models and runtimes.
qv_win_check_posix_toolchain() {
    local t
    for t in gcc g++; do
        if [[ $(readlink -f "$(command -v $QV_WIN_HOST-$t)") != *-posix ]]; then
            update-alternatives --set "$QV_WIN_HOST-$t" "$(command -v $QV_WIN_HOST-$t-posix)" >&2
        fi
    done
}

qv_win_write_toolchain() {
    TC=$BLD/mingw64.cmake
    cat >"$TC" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $CC_W)
set(CMAKE_CXX_COMPILER $CXX_W)
set(CMAKE_RC_COMPILER $QV_WIN_HOST-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$QV_WIN_HOST $PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
    CMAKE_W=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")
}

# qv_win_fetch SRCPKG: the unpacked tree (Debian's patches applied) on stdout. Downloads go to
# the shared src folder once.
qv_win_fetch() {
    local pkg=$1 dsc tree rel
    dsc=$(ls -t "$SRC/${pkg}"_*.dsc 2>/dev/null | head -n1 || true)
    if [[ -z $dsc ]]; then
        if ! (cd "$SRC" && apt-get "${QV_WIN_APT[@]}" source --download-only -qq "$pkg") \
            >>"$LOG/download.log" 2>&1; then
            # A security suite's index can name a source whose files are not served yet.
            rel=$(. /etc/os-release && echo "$VERSION_CODENAME")
            (cd "$SRC" && apt-get "${QV_WIN_APT[@]}" source --download-only -qq "$pkg/$rel") \
                >>"$LOG/download.log" 2>&1
        fi
        dsc=$(ls -t "$SRC/${pkg}"_*.dsc | head -n1)
    fi
    tree=$BLD/$(basename "$dsc" .dsc)
    [[ -d $tree ]] || dpkg-source --no-check -x "$dsc" "$tree" >>"$LOG/unpack.log" 2>&1
    echo "$tree"
}

qv_win_build_qt() {
    local s b=$BLD/qt-build
    s=$(qv_win_fetch qtbase-opensource-src)
    # MinGW's import libraries are lower-case, and file names are case-sensitive here.
    sed -i 's/"-lSecur32" "-lCrypt32"/"-lsecur32" "-lcrypt32"/' "$s/src/network/ssl/ssl.pri"
    mkdir -p "$b" && cd "$b"
    # The dfsg tarball has no wintab and no sqlite: no tablet events, no SQLite driver.
    MAKEFLAGS=-j$JOBS "$s/configure" \
        -xplatform win32-g++ -device-option CROSS_COMPILE=$QV_WIN_HOST- \
        -prefix "$PREFIX" -opensource -confirm-license -release -shared \
        -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-fontconfig \
        -no-feature-tabletevent -schannel -no-openssl -no-sql-sqlite \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion \
        >"$LOG/qt.log" 2>&1
    make -j"$JOBS" >>"$LOG/qt.log" 2>&1
    make install >>"$LOG/qt.log" 2>&1
}

qv_win_build_sodium() {
    local s
    s=$(qv_win_fetch libsodium)
    cd "$s"
    [[ -x configure ]] || autoreconf -fi >"$LOG/sodium.log" 2>&1
    ./configure --host=$QV_WIN_HOST --prefix="$PREFIX" --disable-static --enable-shared \
        CC=$CC_W >>"$LOG/sodium.log" 2>&1
    make -j"$JOBS" >>"$LOG/sodium.log" 2>&1
    make install >>"$LOG/sodium.log" 2>&1
}

qv_win_build_openssl() {
    local s
    s=$(qv_win_fetch openssl)
    cd "$s"
    ./Configure mingw64 --cross-compile-prefix=$QV_WIN_HOST- --prefix="$PREFIX" --libdir=lib \
        shared no-tests >"$LOG/openssl.log" 2>&1
    make -j"$JOBS" build_libs >>"$LOG/openssl.log" 2>&1
    make install_dev >>"$LOG/openssl.log" 2>&1
}

qv_win_build_jpeg() {
    local s
    s=$(qv_win_fetch libjpeg-turbo)
    cmake -S "$s" -B "$BLD/jpeg-build" "${CMAKE_W[@]}" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF \
        -DWITH_TURBOJPEG=ON -DCMAKE_ASM_NASM_COMPILER=nasm >"$LOG/jpeg.log" 2>&1
    cmake --build "$BLD/jpeg-build" -j "$JOBS" >>"$LOG/jpeg.log" 2>&1
    cmake --install "$BLD/jpeg-build" >>"$LOG/jpeg.log" 2>&1
}

qv_win_build_zip() {
    local s
    s=$(qv_win_fetch libzip)
    cmake -S "$s" -B "$BLD/zip-build" "${CMAKE_W[@]}" -DBUILD_SHARED_LIBS=ON \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        >"$LOG/zip.log" 2>&1
    cmake --build "$BLD/zip-build" -j "$JOBS" >>"$LOG/zip.log" 2>&1
    cmake --install "$BLD/zip-build" >>"$LOG/zip.log" 2>&1
}

qv_win_build_x264() {
    local s
    s=$(qv_win_fetch x264)
    cd "$s"
    ./configure --host=$QV_WIN_HOST --cross-prefix=$QV_WIN_HOST- --prefix="$PREFIX" \
        --enable-shared --disable-cli >"$LOG/x264.log" 2>&1
    make -j"$JOBS" >>"$LOG/x264.log" 2>&1
    make install >>"$LOG/x264.log" 2>&1
}

qv_win_build_ffmpeg() {
    local s b=$BLD/ffmpeg-build
    s=$(qv_win_fetch ffmpeg)
    mkdir -p "$b" && cd "$b"
    "$s/configure" --prefix="$PREFIX" --arch=x86_64 --target-os=mingw32 \
        --cross-prefix=$QV_WIN_HOST- --pkg-config=pkg-config \
        --enable-shared --disable-static --enable-gpl --disable-programs --disable-doc \
        --disable-avformat --disable-avdevice --disable-avfilter --disable-swresample \
        --disable-postproc --disable-network --disable-everything \
        --enable-libx264 --enable-encoder=libx264 --enable-decoder=h264 --enable-parser=h264 \
        >"$LOG/ffmpeg.log" 2>&1
    make -j"$JOBS" >>"$LOG/ffmpeg.log" 2>&1
    make install >>"$LOG/ffmpeg.log" 2>&1
}

qv_win_build_yuv() {
    local s
    s=$(qv_win_fetch libyuv)
    # Its install rules name the tools without the .exe suffix, and a DLL's import library
    # needs an ARCHIVE destination.
    sed -i -e 's|\${CMAKE_BINARY_DIR}/yuvconvert\([[:space:]]\)|${CMAKE_BINARY_DIR}/yuvconvert${CMAKE_EXECUTABLE_SUFFIX}\1|' \
        -e 's|\${CMAKE_BINARY_DIR}/yuvconstants\([[:space:]]\)|${CMAKE_BINARY_DIR}/yuvconstants${CMAKE_EXECUTABLE_SUFFIX}\1|' \
        -e 's|LIBRARY\([[:space:]]*\)DESTINATION \${CMAKE_INSTALL_LIBDIR} RUNTIME|LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} RUNTIME|' \
        "$s/CMakeLists.txt"
    cmake -S "$s" -B "$BLD/yuv-build" "${CMAKE_W[@]}" >"$LOG/yuv.log" 2>&1
    cmake --build "$BLD/yuv-build" -j "$JOBS" >>"$LOG/yuv.log" 2>&1
    cmake --install "$BLD/yuv-build" >>"$LOG/yuv.log" 2>&1
}

qv_win_build_mhd() {
    local s
    s=$(qv_win_fetch libmicrohttpd)
    cd "$s"
    ./configure --host=$QV_WIN_HOST --prefix="$PREFIX" --enable-shared --disable-static \
        --disable-https --disable-doc --disable-examples --disable-curl \
        CC=$CC_W >"$LOG/mhd.log" 2>&1
    make -j"$JOBS" >>"$LOG/mhd.log" 2>&1
    make install >>"$LOG/mhd.log" 2>&1
}

# The toolchain's runtime DLLs, needed beside every program.
qv_win_copy_runtime() {
    local rt
    rt=$(dirname "$($CXX_W -print-libgcc-file-name)")
    mkdir -p "$PREFIX/bin"
    cp "$rt/libstdc++-6.dll" "$rt/libgcc_s_seh-1.dll" "/usr/$QV_WIN_HOST/lib/libwinpthread-1.dll" \
        "/usr/$QV_WIN_HOST/lib/zlib1.dll" "$PREFIX/bin/"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    qv_win_deps
    echo "$QV_WIN_PREFIX"
fi
