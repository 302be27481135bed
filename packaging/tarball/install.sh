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

# The folders an earlier install created stay on record.
created_folders="$(sed -n 's/^folder //p' "$manifest" 2>/dev/null || true)"

# Creates a folder and each missing parent, noting every one it creates.
make_folder() {
    if [ ! -d "$1" ]; then
        make_folder "$(dirname "$1")"
        mkdir "$1"
        created_folders="$created_folders
$1"
    fi
}

install_item() {
    source="$1" folder="$2"
    target="$folder/$(basename "$source")"
    make_folder "$folder"
    rm -rf "$target"
    cp -R "$source" "$target"
    chmod -R u+rwX,go+rX,go-w "$target"
    echo "installed $target"
}

install_item "$here/lib/vst3/$vst3_name" "$vst3_folder"
install_item "$here/lib/lv2/$lv2_name" "$lv2_folder"
for tool in quorva-render quorva-snapshot; do
    install_item "$here/bin/$tool" "$bin_folder"
    install_item "$here/share/man/man1/$tool.1" "$man_folder"
done
install_item "$here/uninstall.sh" "$share_folder"
install_item "$here/install-paths.sh" "$share_folder"

{
    printf '%s\n' "$created_folders" | sed -n 's/^\(.\)/folder \1/p'
    installed_items | sed 's/^/item /'
} > "$manifest.tmp"
mv "$manifest.tmp" "$manifest"

echo "QUORVA SEQ $package_version is installed; to remove it: $share_folder/uninstall.sh$system_option"
