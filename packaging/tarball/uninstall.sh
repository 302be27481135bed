#!/bin/sh
# Removes what install.sh installed (with --system, what install.sh --system installed): the
# items its manifest lists, the manifest, then the folders install.sh created, where they are
# empty. Runs from the unpacked QUORVA SEQ folder or from its installed copy. Honours DESTDIR as
# install.sh does.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
. "$here/install-paths.sh"
select_paths "$@"

if [ ! -f "$manifest" ]; then
    echo "uninstall.sh: nothing to remove: install.sh$system_option left no manifest at $manifest" >&2
    exit 1
fi

# Only the items install.sh installs are removed, whatever else the manifest may name.
installed_items | while IFS= read -r item; do
    if grep -Fqx "item $item" "$manifest" && { [ -e "$item" ] || [ -L "$item" ]; }; then
        rm -rf "$item"
        echo "removed $item"
    fi
done

folders="$(sed -n 's/^folder //p' "$manifest")"
rm -f "$manifest"

# Newest folder first, so that a folder's created parent follows it.
printf '%s\n' "$folders" | sed -n '1!G;h;$p' | while IFS= read -r folder; do
    if [ -n "$folder" ] && rmdir "$folder" 2>/dev/null; then
        echo "removed $folder"
    fi
done

echo "QUORVA SEQ $package_version is removed"
