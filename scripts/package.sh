#!/usr/bin/env bash
# Builds the Debian package of Fanfile into build/ (fanfile_<version>_<arch>.deb):
# the program, its help text, the launcher, the icons and the AppStream
# metadata, depending on what dpkg-shlibdeps finds and on Qt's Japanese
# texts and a Japanese font.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh dpkg-dev file
bash scripts/setup.sh fanfile fanfile_icon_files
rm -f build/fanfile_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/fanfile_*.deb)
echo "Package: $(pwd)/$deb"
