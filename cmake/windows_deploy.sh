#!/usr/bin/env bash
# Fills a folder with what the Windows programs need to run on a machine that has nothing but
# Windows: the programs, every DLL they load from the libraries' prefix (found by walking the
# import tables, the DLLs' own included), Qt's platform plug-ins, the fonts and Qt's catalogues;
# all stripped.
#   windows_deploy.sh --folder DIR --dlls DIR --objdump TOOL --strip TOOL
#       --programs EXE... --platforms DLL... [--fonts TTF...] [--translations QM...]
# A DLL that is neither in the prefix nor one of Windows' own (MinGW has an import library
# for each of those) stops the deploy: under wine a missing DLL fails silently.
set -euo pipefail

folder= dlls= objdump= strip=
programs=() platforms=() fonts=() translations=()
list=
while [[ $# -gt 0 ]]; do
    case $1 in
    --folder | --dlls | --objdump | --strip)
        declare "${1#--}=$2"
        shift 2
        continue
        ;;
    --programs | --platforms | --fonts | --translations) list=${1#--} ;;
    *)
        case $list in
        programs) programs+=("$1") ;;
        platforms) platforms+=("$1") ;;
        fonts) fonts+=("$1") ;;
        translations) translations+=("$1") ;;
        *) echo "windows_deploy: unexpected argument $1" >&2 && exit 2 ;;
        esac
        ;;
    esac
    shift
done
[[ -n $folder && -n $dlls && -n $objdump && -n $strip && ${#programs[@]} -gt 0 ]] \
    || { echo "windows_deploy: missing arguments" >&2; exit 2; }

# Windows' own DLLs: MinGW's sysroot has an import library for each.
sysroot_lib=$(dirname "$(dirname "$(command -v "$objdump")")")/$(basename "$objdump" -objdump)/lib
[[ -d $sysroot_lib ]] || sysroot_lib=/usr/$(basename "$objdump" -objdump)/lib

is_system_dll() {
    local base=${1,,}
    base=${base%.dll}
    [[ $base == api-ms-win-* || -e $sysroot_lib/lib$base.a ]]
}

# The prefix's file of a DLL name, matched without regard to case as Windows does.
prefix_dll() {
    find "$dlls" -maxdepth 1 -type f -iname "$1" -print -quit
}

rm -rf "$folder"
mkdir -p "$folder/platforms"
cp "${programs[@]}" "$folder/"
cp "${platforms[@]}" "$folder/platforms/"
((${#fonts[@]} == 0)) || cp "${fonts[@]}" "$folder/"
if ((${#translations[@]} > 0)); then
    mkdir -p "$folder/translations"
    cp "${translations[@]}" "$folder/translations/"
fi

declare -A seen=()
queue=("$folder"/*.exe "$folder"/platforms/*.dll)
missing=()
while ((${#queue[@]} > 0)); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r name; do
        key=${name,,}
        [[ -z $name || -n ${seen[$key]:-} ]] && continue
        seen[$key]=1
        found=$(prefix_dll "$name")
        if [[ -n $found ]]; then
            cp "$found" "$folder/"
            queue+=("$folder/$(basename "$found")")
        elif ! is_system_dll "$name"; then
            missing+=("$name (needed by $(basename "$file"))")
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
done
if ((${#missing[@]} > 0)); then
    printf 'windows_deploy: not found: %s\n' "${missing[@]}" >&2
    exit 1
fi

find "$folder" -iname '*.exe' -o -iname '*.dll' | while read -r binary; do
    "$strip" --strip-unneeded "$binary"
done
echo "windows_deploy: $(find "$folder" -type f | wc -l) files, $(du -sh "$folder" | cut -f1) in $folder"
