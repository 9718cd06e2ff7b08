#!/usr/bin/env bash
# Makes packaging/windows/fanfile.ico, the icon of fanfile.exe and of its
# installer, from the icon sizes scaled from the emblem of the About window
# (the Linux build's fanfile_icon_files): each size stored as PNG, which
# Windows reads from Vista on. Run again when the emblem changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh fanfile_icon_files
python3 - build/packaging/icons packaging/windows/fanfile.ico <<'PY'
import struct, sys
sizes = [16, 24, 32, 48, 64, 256]
images = [open(f"{sys.argv[1]}/{n}x{n}/apps/jp.quillmere.Fanfile.png", "rb").read() for n in sizes]
offset = 6 + 16 * len(images)
head = struct.pack("<HHH", 0, 1, len(images))
entries = b""
for n, data in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(sys.argv[2], "wb").write(head + entries + b"".join(images))
PY
echo "Icon: $(pwd)/packaging/windows/fanfile.ico"
