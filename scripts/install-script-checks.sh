# shellcheck shell=bash
# Checks of the tarball's install.sh and uninstall.sh against the ways they have gone wrong, in
# temporary homes and staging roots. Sourced by scripts/check-package.sh, whose fail and step it
# uses.

# The listing of a home or root to compare before and after: every entry with its kind and
# permissions, and the size and link target of each file.
state_of() {
    (cd "$1" && find . -mindepth 1 \( -type d -printf '%M %p\n' \) -o -printf '%M %s %p %l\n' | LC_ALL=C sort)
}

# install_refused SCRATCH COMMAND...: the install command fails and says why.
install_refused() {
    local scratch="$1" status=0
    shift
    "$@" 2> "$scratch/refusal" || status=$?
    [ "$status" -ne 0 ] || fail "$* installed over its own files"
    grep -q "Unpack the archive somewhere else" "$scratch/refusal" || fail "$* gave no reason"
}

# check_install_script_faults UNPACKED SCRATCH: UNPACKED is the unpacked tarball's folder.
check_install_script_faults() {
    local unpacked="$1" scratch="$2" home staging manifest

    step "install.sh refuses to install a folder unpacked where it installs"
    home="$scratch/unpacked-home"
    mkdir -p "$home/.local"
    cp -R "$unpacked/." "$home/.local/"
    staging="$scratch/unpacked-root"
    mkdir -p "$staging/usr/local"
    cp -R "$unpacked/." "$staging/usr/local/"
    state_of "$home" > "$scratch/before"
    state_of "$staging" >> "$scratch/before"
    install_refused "$scratch" env HOME="$home" "$home/.local/install.sh"
    install_refused "$scratch" env HOME="$home" DESTDIR="$staging" "$staging/usr/local/install.sh" --system
    { state_of "$home"; state_of "$staging"; } | diff -u "$scratch/before" - || fail "install.sh changed its own files"

    step "uninstall.sh removes what an install that failed half way left"
    home="$scratch/blocked-home"
    mkdir -p "$home/.local/share"
    echo "not a folder" > "$home/.local/share/man"
    state_of "$home" > "$scratch/before"
    HOME="$home" "$unpacked/install.sh" > /dev/null 2>&1 && fail "install.sh succeeded through a file in the way"
    [ -d "$home/.vst3/QUORVA SEQ.vst3" ] || fail "install.sh stopped before the VST3 bundle"
    HOME="$home" "$unpacked/uninstall.sh" > /dev/null || fail "uninstall.sh failed after a failed install"
    state_of "$home" | diff -u "$scratch/before" - || fail "uninstall.sh left what a failed install made"

    step "uninstall.sh removes no folder its list names off the paths to the installed files"
    home="$scratch/listed-home"
    mkdir -p "$home/.config" "$scratch/outside"
    state_of "$home" > "$scratch/before"
    HOME="$home" "$unpacked/install.sh" > /dev/null
    manifest="$home/.local/share/quorva-seq/install-manifest"
    printf 'folder %s\n' "$home" "$home/.config" "$scratch/outside" >> "$manifest"
    HOME="$home" "$unpacked/uninstall.sh" > /dev/null
    [ -d "$home" ] && [ -d "$scratch/outside" ] || fail "uninstall.sh removed a folder outside what it installed"
    state_of "$home" | diff -u "$scratch/before" - || fail "uninstall.sh changed a listed folder it had not created"

    step "uninstall.sh with another spelling of HOME"
    home="$scratch/spelled-home"
    mkdir -p "$home"
    state_of "$home" > "$scratch/before"
    HOME="$home" "$unpacked/install.sh" > /dev/null
    HOME="$home//" "$home/.local/share/quorva-seq/uninstall.sh" > /dev/null
    state_of "$home" | diff -u "$scratch/before" - || fail "uninstall.sh left files installed under another spelling of HOME"

    step "uninstall.sh keeps its list while a listed file remains"
    home="$scratch/kept-home"
    mkdir -p "$home"
    HOME="$home" "$unpacked/install.sh" > /dev/null
    manifest="$home/.local/share/quorva-seq/install-manifest"
    echo "not installed" > "$scratch/stray"
    echo "item $scratch/stray" >> "$manifest"
    HOME="$home" "$unpacked/uninstall.sh" > /dev/null 2> "$scratch/refusal" && fail "uninstall.sh reported success with a listed file left"
    grep -Fq "  $scratch/stray" "$scratch/refusal" || fail "uninstall.sh did not name the file left"
    [ -f "$manifest" ] && [ -f "$scratch/stray" ] || fail "uninstall.sh deleted its list or a file it had not installed"
    [ ! -e "$home/.vst3/QUORVA SEQ.vst3" ] || fail "uninstall.sh left the installed files"
}
