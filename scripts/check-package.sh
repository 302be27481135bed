#!/usr/bin/env bash
# Builds the release artefacts (scripts/package.sh) and checks them as a user's machine sees
# them, without touching the machine's own plug-in or program folders:
# - the Debian package unpacked into a scratch root: its files, its control fields, and lintian
#   (no errors);
# - the unpacked bundles: the LV2 one through lv2ls and lv2info (LV2_PATH), both played by the
#   unpacked quorva-render, which finds the VST3 module beside itself;
# - the tarball's install.sh and uninstall.sh against temporary homes and a staging root, which
#   they leave as they found them, also in the cases of scripts/install-script-checks.sh.
# With --no-build it checks the artefacts scripts/package.sh made last.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--no-build" ]; then
    scripts/package.sh
fi
# shellcheck source=../packaging/package-info.sh.in
. build-package/package-info.sh

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "check-package: FAILED: $*" >&2
    exit 1
}

step() {
    echo "== check-package: $*"
}

deb="$(echo "dist/${package_name}_${package_version}_$(dpkg --print-architecture).deb")"
tarball_name="$package_name-$package_version-linux-$(uname -m)"
tarball="dist/$tarball_name.tar.gz"
[ -f "$deb" ] || fail "no $deb"
[ -f "$tarball" ] || fail "no $tarball"

vst3_module="QUORVA SEQ.vst3/Contents/x86_64-linux/QUORVA SEQ.so"
lv2_files=("QUORVA SEQ.lv2/libQUORVA SEQ.so" "QUORVA SEQ.lv2/dsp.ttl" "QUORVA SEQ.lv2/manifest.ttl" "QUORVA SEQ.lv2/ui.ttl")

# Every file and link under a folder, with its kind and permissions, relative to the folder.
listing() {
    (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%M %p\n' | LC_ALL=C sort)
}

# shellcheck source=install-script-checks.sh
. scripts/install-script-checks.sh

# Standard output of quorva-render, its events only (the header names the format's version).
render_events() {
    "$@" --bars 2 | tail -n +2
}

#=============================================================================== the Debian package
step "the Debian package's files"
root="$scratch/root"
mkdir -p "$root"
dpkg -x "$deb" "$root"
{
    echo "-rwxr-xr-x ./usr/bin/quorva-render"
    echo "-rwxr-xr-x ./usr/bin/quorva-snapshot"
    for file in "${lv2_files[@]}"; do
        echo "-rw-r--r-- ./usr/lib/lv2/$file"
    done
    echo "-rw-r--r-- ./usr/lib/vst3/$vst3_module"
    for file in LICENSE README.md changelog.gz copyright; do
        echo "-rw-r--r-- ./usr/share/doc/$package_name/$file"
    done
    (cd docs && find . -type f -printf "-rw-r--r-- ./usr/share/doc/$package_name/docs/%P\n")
    echo "-rw-r--r-- ./usr/share/lintian/overrides/$package_name"
    echo "-rw-r--r-- ./usr/share/man/man1/quorva-render.1.gz"
    echo "-rw-r--r-- ./usr/share/man/man1/quorva-snapshot.1.gz"
} | LC_ALL=C sort > "$scratch/expected-files"
listing "$root" > "$scratch/package-files"
diff -u "$scratch/expected-files" "$scratch/package-files" || fail "the package holds other files than these"

step "the Debian package's control fields"
dpkg-deb -I "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = "$package_name" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$package_version" ] || fail "package version"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libgcc-s1 libfreetype6 libx11-6; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" != *-dev* ]] || fail "Depends names a build dependency: $depends"

step "lintian"
# The overridden tags are shown with their reasons; an error fails the check.
lintian --fail-on none --show-overrides --tag-display-limit 0 "$deb" 2>&1 | tee "$scratch/lintian"
errors="$(grep -c '^E: ' "$scratch/lintian" || true)"
warnings="$(grep -c '^W: ' "$scratch/lintian" || true)"
echo "lintian: $errors errors, $warnings warnings"
[ "$errors" -eq 0 ] || fail "lintian found errors"

step "the unpacked LV2 bundle through lilv"
lv2_tool() {
    env LV2_PATH="$root/usr/lib/lv2:/usr/lib/lv2" "$@"
}
lv2_tool lv2ls | grep -Fxq "$lv2_uri" || fail "lv2ls does not list $lv2_uri"
lv2info="$(lv2_tool lv2info "$lv2_uri")"
grep -Eq "^[[:space:]]*Name:[[:space:]]+QUORVA SEQ$" <<< "$lv2info" || fail "lv2info shows no name"
grep -Fq "Bundle:" <<< "$lv2info" && grep -F "Bundle:" <<< "$lv2info" | grep -Fq "$root/usr/lib/lv2/QUORVA%20SEQ.lv2/" \
    || fail "lv2info shows another bundle: $(grep -F Bundle: <<< "$lv2info")"
dsp="$root/usr/lib/lv2/QUORVA SEQ.lv2/dsp.ttl"
grep -Fq "lv2:minorVersion $lv2_minor_version ;" "$dsp" && grep -Fq "lv2:microVersion $lv2_micro_version ;" "$dsp" \
    && grep -Fq "doap:revision \"$package_version\"" "$dsp" || fail "dsp.ttl does not give version $package_version"
echo "lv2info: $(grep -F -m 1 "Bundle:" <<< "$lv2info" | xargs)"

step "the unpacked bundles played by the unpacked quorva-render"
home="$scratch/empty-home"
mkdir -p "$home"
render="$root/usr/bin/quorva-render"
"$render" --help | head -n 1 | grep -Fxq "quorva-render $package_version (QUORVA SEQ)" || fail "quorva-render --help shows no version"
"$root/usr/bin/quorva-snapshot" --help | head -n 1 | grep -Fxq "quorva-snapshot $package_version (QUORVA SEQ)" \
    || fail "quorva-snapshot --help shows no version"
HOME="$home" "$render" --bars 1 | head -n 1 | grep -q "^QUORVA SEQ $package_version: " || fail "quorva-render found no VST3 module"
HOME="$home" render_events "$render" > "$scratch/vst3-events"
HOME="$home" render_events "$render" --bundle "$root/usr/lib/lv2/QUORVA SEQ.lv2" > "$scratch/lv2-events"
grep -q "note-on" "$scratch/vst3-events" || fail "the VST3 module played no note"
diff -u "$scratch/vst3-events" "$scratch/lv2-events" || fail "the LV2 bundle played other events than the VST3 module"
echo "both formats played: $(tail -n 1 "$scratch/vst3-events")"
HOME="$home" "$root/usr/bin/quorva-snapshot" --out "$scratch/editor.png" > /dev/null
[ "$(head -c 8 "$scratch/editor.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "quorva-snapshot drew no PNG"

#=============================================================================== the tarball
step "the tarball"
mkdir -p "$scratch/unpacked"
tar -xzf "$tarball" -C "$scratch/unpacked"
unpacked="$scratch/unpacked/$tarball_name"
for file in install.sh uninstall.sh install-paths.sh README.md LICENSE bin/quorva-render bin/quorva-snapshot \
            "lib/vst3/$vst3_module" "${lv2_files[@]/#/lib/lv2/}" share/man/man1/quorva-render.1; do
    [ -f "$unpacked/$file" ] || fail "the tarball lacks $file"
done
HOME="$home" render_events "$unpacked/bin/quorva-render" | diff -u "$scratch/vst3-events" - \
    || fail "the tarball's quorva-render played other events"

# Installs into a home (or, with --system, a staging root), checks what is there and that it
# plays, installs again, uninstalls with the given uninstall.sh and compares with the start.
check_install_cycle() {
    local label="$1" home="$2" prefix="$3" vst3_folder="$4" lv2_folder="$5" bin_folder="$6" share_folder="$7" uninstall="$8"
    shift 8
    local environment=(env HOME="$home" DESTDIR="$prefix")
    step "install.sh and uninstall.sh: $label"
    state_of "$home" > "$scratch/before"
    [ -z "$prefix" ] || state_of "$prefix" >> "$scratch/before"

    "${environment[@]}" "$unpacked/install.sh" "$@"
    [ -f "$vst3_folder/$vst3_module" ] || fail "$label: no VST3 module in $vst3_folder"
    for file in "${lv2_files[@]}"; do
        [ -f "$lv2_folder/$file" ] || fail "$label: no $file in $lv2_folder"
    done
    [ -x "$bin_folder/quorva-render" ] && [ -x "$bin_folder/quorva-snapshot" ] || fail "$label: no tools in $bin_folder"
    env LV2_PATH="$lv2_folder:/usr/lib/lv2" lv2ls | grep -Fxq "$lv2_uri" || fail "$label: lv2ls does not list the bundle"
    # The installed tool finds the installed module by itself.
    env HOME="$home" "$bin_folder/quorva-render" --bars 2 | tail -n +2 \
        | diff -u "$scratch/vst3-events" - || fail "$label: the installed VST3 module played other events"

    "${environment[@]}" "$unpacked/install.sh" "$@" > /dev/null
    "${environment[@]}" "${uninstall/@share/$share_folder}" "$@"
    state_of "$home" > "$scratch/after"
    [ -z "$prefix" ] || state_of "$prefix" >> "$scratch/after"
    diff -u "$scratch/before" "$scratch/after" || fail "$label: uninstall.sh left the folders changed"
}

home="$scratch/new-home"
mkdir -p "$home"
check_install_cycle "a new home, the installed uninstall.sh" "$home" "" \
    "$home/.vst3" "$home/.lv2" "$home/.local/bin" "$home/.local/share/quorva-seq" "@share/uninstall.sh"

home="$scratch/used-home"
mkdir -p "$home/.vst3/Other.vst3" "$home/.local/bin" "$home/.local/share/applications"
echo other > "$home/.vst3/Other.vst3/module"
echo tool > "$home/.local/bin/other-tool"
echo keep > "$home/.profile"
check_install_cycle "a home in use, the tarball's uninstall.sh" "$home" "" \
    "$home/.vst3" "$home/.lv2" "$home/.local/bin" "$home/.local/share/quorva-seq" "$unpacked/uninstall.sh"

home="$scratch/system-home"
staging="$scratch/system-root"
mkdir -p "$home" "$staging/usr/local/bin"
check_install_cycle "--system into a staging root" "$home" "$staging" \
    "$staging/usr/local/lib/vst3" "$staging/usr/local/lib/lv2" "$staging/usr/local/bin" \
    "$staging/usr/local/share/quorva-seq" "@share/uninstall.sh" --system

step "uninstall.sh with nothing installed"
state_of "$home" > "$scratch/before"
HOME="$home" "$unpacked/uninstall.sh" 2> "$scratch/refusal" && fail "uninstall.sh reported success with nothing installed"
grep -q "nothing to remove" "$scratch/refusal" || fail "uninstall.sh gave no reason"
state_of "$home" | diff -u "$scratch/before" - || fail "uninstall.sh changed a home it had not installed into"

check_install_script_faults "$unpacked" "$scratch"

echo "check-package: $deb and $tarball passed"
