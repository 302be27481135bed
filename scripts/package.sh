#!/usr/bin/env bash
# Builds the release artefacts into dist/ from a clean Release build of its own (build-package/;
# build/ is left alone):
#   <name>_<version>_<arch>.deb            the Debian package (bundles in /usr/lib/vst3 and
#                                           /usr/lib/lv2, the tools in /usr/bin, documents)
#   <name>-<version>-linux-<machine>.tar.gz  the bundles and tools with install.sh and uninstall.sh
# The name, version and maker come from the CMake project.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root="$(pwd)"
umask 022

scripts/setup.sh

build="$source_root/build-package"
rm -rf "$build"
# Linked as Debian links its own packages (relocations read-only, symbols bound at load time).
hardening="-Wl,-z,relro -Wl,-z,now"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVA_BUILD_TESTS=OFF -DQUORVA_BUILD_BENCHMARKS=OFF -DQUORVA_RENDER_USES_BUILT_MODULE=OFF \
    -DCMAKE_EXE_LINKER_FLAGS="$hardening" -DCMAKE_MODULE_LINKER_FLAGS="$hardening" -DCMAKE_SHARED_LINKER_FLAGS="$hardening"
cmake --build "$build" -j"$(nproc)"

# shellcheck source=../packaging/package-info.sh.in
. "$build/package-info.sh"
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
architecture="$(dpkg --print-architecture)"
dist="$source_root/dist"
stage="$build/stage"
mkdir -p "$dist" "$stage"
rm -f "$dist/${package_name}"_*.deb "$dist/${package_name}"-*.tar.gz

# As Debian's packaging tools strip: the debugging symbols and the build notes go.
strip_binaries() {
    find "$1" -type f -name '*.so' -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
    find "$1" -type f -path '*/bin/*' -exec strip --remove-section=.comment --remove-section=.note {} +
}

#=============================================================================== the Debian package
# Laid out as a Debian source tree would be (debian/<package> holds the package's files), which
# is where dpkg-shlibdeps and dpkg-gencontrol expect them.
debian="$stage/source/debian"
package_root="$debian/$package_name"
mkdir -p "$debian"
DESTDIR="$package_root" cmake --install "$build" --prefix /usr
strip_binaries "$package_root"

doc="$package_root/usr/share/doc/$package_name"
cp packaging/debian/copyright "$doc/copyright"
mkdir -p "$package_root/usr/share/lintian/overrides"
cp packaging/debian/lintian-overrides "$package_root/usr/share/lintian/overrides/$package_name"
cat > "$debian/changelog" <<EOF
$package_name ($package_version) stable; urgency=medium

  * QUORVA SEQ $package_version.

 -- $package_maintainer  $(date -R -u -d "@$epoch")
EOF
gzip -9n -c "$debian/changelog" > "$doc/changelog.gz"
gzip -9n "$package_root"/usr/share/man/man1/*.1

find "$package_root" -type d -exec chmod 0755 {} +
find "$package_root" -type f -exec chmod 0644 {} +
chmod 0755 "$package_root"/usr/bin/*

cp packaging/debian/control "$debian/control"
(
    cd "$stage/source"
    # The libraries the binaries link; the X11 libraries the editor opens at run time and its
    # font are named in the control file.
    mapfile -d '' binaries < <(find "debian/$package_name" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) -print0)
    mkdir -p "debian/$package_name/DEBIAN"
    dpkg-shlibdeps -Tdebian/substvars "${binaries[@]}"
    dpkg-gencontrol -p"$package_name" -P"debian/$package_name" -Tdebian/substvars -fdebian/files \
        -Vquorva:Maintainer="$package_maintainer" -Vquorva:Homepage="$vendor_url"
    cd "debian/$package_name"
    find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum > DEBIAN/md5sums
    chmod 0644 DEBIAN/control DEBIAN/md5sums
)
deb="$dist/${package_name}_${package_version}_${architecture}.deb"
SOURCE_DATE_EPOCH="$epoch" dpkg-deb --root-owner-group -Zxz --build "$package_root" "$deb"

#=============================================================================== the tarball
# A folder laid out as an install prefix (lib/vst3, lib/lv2, bin, share/man), so the tools find
# the bundles beside them also before install.sh has run.
tarball_name="$package_name-$package_version-linux-$(uname -m)"
tarball_root="$stage/$tarball_name"
for component in plugins tools; do
    cmake --install "$build" --prefix "$tarball_root" --component "$component"
done
strip_binaries "$tarball_root"
cp README.md LICENSE "$tarball_root/"
cp -R docs "$tarball_root/docs"
cp packaging/tarball/install.sh packaging/tarball/uninstall.sh "$tarball_root/"
sed "s/@PROJECT_VERSION@/$package_version/g" packaging/tarball/install-paths.sh.in > "$tarball_root/install-paths.sh"
chmod -R u+rwX,go+rX,go-w "$tarball_root"

tarball="$dist/$tarball_name.tar.gz"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$stage" -cf - "$tarball_name" \
    | gzip -9n > "$tarball"

echo "package: wrote $deb"
echo "package: wrote $tarball"
