#!/usr/bin/env bash
# Runs one cross-built test program under wine, in a wine prefix of its own that is deleted
# afterwards. ctest calls it as the Windows build's CROSSCOMPILING_EMULATOR:
#   run_under_wine.sh --template DIR --dlls DIR --plugins DIR PROGRAM [ARG...]
# The prefix is a copy of a template made once per ctest run (the fixture tests call
#   run_under_wine.sh --make-template DIR   and   run_under_wine.sh --remove-template DIR):
# making a prefix costs about ten seconds and 700 MB, a copy whose program files are hard links
# next to nothing. Files wine changes in place (the registry, .ini files) are real copies.
# The run is bounded by QV_WINE_TIMEOUT seconds (default 120); the exit code is the program's,
# or 124 when it ran out of time. QV_WINE_SKIP_FUNCTIONS names QtTest functions to leave out:
# the program is asked for its functions and run with the others.
set -u

fail() {
    echo "run_under_wine: $*" >&2
    exit 2
}

wine_env() {
    export WINEDEBUG=${QV_WINEDEBUG:--all}
    # No Mono/Gecko installer dialogs and no menu entries on this machine.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export HOME=$1/home
    # wine keeps its server socket under TMPDIR; inside the work folder it goes with it.
    export TMPDIR=$1/tmp
    export WINEPREFIX=$1/prefix
    mkdir -p "$HOME" "$TMPDIR"
}

stop_wine() {
    timeout 30 wineserver -k >/dev/null 2>&1
    timeout 30 wineserver -w >/dev/null 2>&1
}

# A Windows path (Z:\...) of a folder on this machine.
windows_path() {
    local abs
    abs=$(realpath "$1") || return 1
    printf 'Z:%s' "${abs//\//\\}"
}

make_template() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir"
    dir=$(realpath "$dir")
    wine_env "$dir"
    timeout 180 wineboot -i >"$dir/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$dir/wineboot.log")"
    stop_wine
    local user_dir
    # The user's folders link to HOME on this machine; the tests get folders of their own.
    for user_dir in "$WINEPREFIX"/drive_c/users/*/; do
        find "$user_dir" -maxdepth 5 -type l | while read -r link; do
            rm -f "$link" && mkdir -p "$link"
        done
    done
    # The Windows the app is made for. Its windows are wine's own, not a window manager's
    # (Xvfb has none): wine draws their frames and maximises them as Windows does.
    timeout 60 wine winecfg -v win10 >>"$dir/wineboot.log" 2>&1 || fail "winecfg failed"
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
        >>"$dir/wineboot.log" 2>&1 || fail "the X11 driver could not be set up"
    stop_wine
    # Qt asks for "MS Shell Dlg 2", which wine maps to Tahoma; without it text falls back to a
    # serif face. wine does not look into fonts-wine's folder by itself. DejaVu stands in for
    # Windows' other faces, and it is what the offscreen platform, which reads font files
    # from a folder, finds there.
    local font
    for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf; do
        [[ -f $font ]] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    rm -rf "$HOME" "$TMPDIR"
    touch "$dir/ready"
}

# Hard links for the program files wine never writes, real copies for everything else.
clone_prefix() {
    local from=$1 to=$2
    cp -al "$from" "$to" || return 1
    (cd "$from" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.sys' \
        -o -iname '*.drv' -o -iname '*.nls' -o -iname '*.ttf' -o -iname '*.acm' -o -iname '*.ocx' \
        -o -iname '*.cpl' -o -iname '*.tlb' \) -print0 \
        | xargs -0 -r cp -p --parents --remove-destination -t "$to")
}

run_program() {
    local template= dlls= plugins=
    while [[ $# -gt 0 && $1 == --* ]]; do
        case $1 in
        --template) template=$2 ;;
        --dlls) dlls=$2 ;;
        --plugins) plugins=$2 ;;
        *) fail "unknown option $1" ;;
        esac
        shift 2
    done
    [[ $# -ge 1 ]] || fail "no program given"
    [[ -e $template/ready ]] || fail "no wine prefix template at $template (run the wine_prefix_setup test)"
    local program
    program=$(realpath "$1") || fail "no program $1"
    shift

    work=$(mktemp -d /tmp/qv-wine.XXXXXX)
    trap 'stop_wine; rm -rf "$work"' EXIT
    trap 'exit 143' TERM INT
    wine_env "$work"
    clone_prefix "$template/prefix" "$WINEPREFIX" || fail "the wine prefix could not be copied"
    [[ -n $dlls ]] && export WINEPATH="$(windows_path "$dlls")${WINEPATH:+;$WINEPATH}"
    [[ -n $plugins ]] && export QT_PLUGIN_PATH=$(windows_path "$plugins")
    # Qt writes its messages and test results to the debugger unless told otherwise.
    export QT_FORCE_STDERR_LOGGING=1
    export QT_QPA_FONTDIR='C:\windows\Fonts'
    export QV_WINE_WORK=$work
    # wine hands QT_* variables to Windows programs only by their WINE-prefixed names.
    local name
    while read -r name; do
        export "WINE$name=${!name}"
    done < <(compgen -e | grep '^QT_')

    if [[ -n ${QV_WINE_SKIP_FUNCTIONS:-} ]]; then
        local function kept=()
        while read -r function; do
            [[ " $QV_WINE_SKIP_FUNCTIONS " == *" $function "* ]] || kept+=("$function")
        done < <(timeout 60 wine "$program" -functions | tr -d '\r' | sed -n 's/()$//p')
        ((${#kept[@]} > 0)) || fail "no test functions left to run in $program"
        set -- "$@" "${kept[@]}"
    fi

    timeout -k 10 "${QV_WINE_TIMEOUT:-120}" wine "$program" "$@"
    local rc=$?
    [[ $rc == 124 ]] && echo "run_under_wine: $(basename "$program") ran out of time (${QV_WINE_TIMEOUT:-120} s)" >&2
    return $rc
}

case ${1:-} in
--make-template) make_template "${2:?template folder}" ;;
--remove-template) rm -rf "${2:?template folder}" ;;
*)
    run_program "$@"
    exit $?
    ;;
esac
