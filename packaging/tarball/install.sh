#!/bin/sh
# Installs QUORVA SEQ from this folder: the VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2
# and quorva-render and quorva-snapshot into ~/.local/bin with their manual pages; or, with
# --system (as root), into /usr/local/lib/vst3, /usr/local/lib/lv2 and /usr/local/bin. A
# manifest lists what it installed and the folders it created; uninstall.sh removes exactly
# those. Installing again replaces the files and keeps the record of the folders created before.
# DESTDIR, when set, puts everything under that folder (--system then needs no root).
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/install-paths.sh"
select_paths "$@"

if [ ! -d "$here/lib/vst3/$vst3_name" ] || [ ! -d "$here/lib/lv2/$lv2_name" ]; then
    echo "install.sh: run the install.sh of the unpacked QUORVA SEQ folder" >&2
    exit 1
fi

# An install replaces a target by removing it first: a source that is its target, or lies inside
# it, would be deleted. That happens when the archive was unpacked into the folder it installs into.
refuse_source_in_target() {
    target="$2/$(basename "$1")"
    case "$(canonical "$1")/" in
    "$(canonical "$target")"/*)
        echo "install.sh: $1 is already where it would be installed ($target): this folder was unpacked into the" \
             "folder that install.sh installs into. Unpack the archive somewhere else, /tmp for instance, and run" \
             "its install.sh from there. Nothing was changed." >&2
        exit 1 ;;
    esac
}

for_each_item refuse_source_in_target

# Each line goes into the manifest before what it names is made, so that uninstall.sh removes
# what an install that stopped half way left. Lines for folders made before the manifest's own
# folder exists wait until it does.
unwritten=""
record() {
    if [ -d "$share_folder" ]; then
        grep -Fqx -- "$1" "$manifest" 2>/dev/null || printf '%s\n' "$1" >> "$manifest"
    else
        unwritten="$unwritten$1
"
    fi
}

# Creates a folder and each missing parent, recording every one it creates.
make_folder() {
    if [ ! -d "$1" ]; then
        make_folder "$(dirname "$1")"
        record "folder $1"
        mkdir "$1"
    fi
}

install_item() {
    source="$1" folder="$2"
    target="$folder/$(basename "$source")"
    make_folder "$folder"
    record "item $target"
    rm -rf "$target"
    cp -R "$source" "$target"
    chmod -R u+rwX,go+rX,go-w "$target"
    echo "installed $target"
}

make_folder "$share_folder"
printf '%s' "$unwritten" | while IFS= read -r line; do
    record "$line"
done

for_each_item install_item

echo "QUORVA SEQ $package_version is installed; to remove it: $share_folder/uninstall.sh$system_option"
