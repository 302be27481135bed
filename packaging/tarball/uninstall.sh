#!/bin/sh
# Removes what install.sh installed (with --system, what install.sh --system installed): the
# items its manifest lists, then the manifest and the folders install.sh created on the way to
# them, where they are empty. The manifest stays while a file it lists remains. Runs from the
# unpacked QUORVA SEQ folder or from its installed copy. Honours DESTDIR as install.sh does.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/install-paths.sh"
select_paths "$@"

if [ ! -f "$manifest" ]; then
    echo "uninstall.sh: nothing to remove: install.sh$system_option left no manifest at $manifest" >&2
    exit 1
fi

# True when the line $1 is among the lines of $2.
is_listed() {
    printf '%s\n' "$2" | grep -Fqx -- "$1"
}

# The folders from the prefix, not included, down to each installed item.
folders_on_item_paths() {
    top="$(canonical "$prefix")"
    installed_items | while IFS= read -r item; do
        folder="$(canonical "$(dirname "$item")")" chain=""
        while [ "$folder" != "$top" ] && [ "$folder" != / ]; do
            chain="$chain$folder
"
            folder="$(dirname "$folder")"
        done
        if [ "$folder" = "$top" ]; then
            printf '%s' "$chain"
        fi
    done
}

listed_items="$(sed -n 's/^item //p' "$manifest")"
canonical_listed_items="$(printf '%s\n' "$listed_items" | while IFS= read -r item; do
    if [ -n "$item" ]; then
        canonical "$item"
    fi
done)"

# Only the items install.sh installs are removed, whatever else the manifest may name.
installed_items | while IFS= read -r item; do
    if { [ -e "$item" ] || [ -L "$item" ]; } && is_listed "$(canonical "$item")" "$canonical_listed_items"; then
        rm -rf "$item"
        echo "removed $item"
    fi
done

remaining="$(printf '%s\n' "$listed_items" | while IFS= read -r item; do
    if [ -n "$item" ] && { [ -e "$item" ] || [ -L "$item" ]; }; then
        printf '%s\n' "$item"
    fi
done)"
if [ -n "$remaining" ]; then
    echo "uninstall.sh: these files on the list at $manifest were not removed, so the list stays:" >&2
    printf '%s\n' "$remaining" | sed 's/^/  /' >&2
    exit 1
fi

removable_folders="$(folders_on_item_paths)"
folders="$(sed -n 's/^folder //p' "$manifest")"
rm -f "$manifest"

# Newest folder first, so that a folder's created parent follows it.
printf '%s\n' "$folders" | sed -n '1!G;h;$p' | while IFS= read -r folder; do
    if [ -n "$folder" ] && is_listed "$(canonical "$folder")" "$removable_folders" && rmdir "$folder" 2>/dev/null; then
        echo "removed $folder"
    fi
done

echo "QUORVA SEQ $package_version is removed"
