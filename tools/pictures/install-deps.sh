#!/bin/sh
# Installs the Debian packages that the picture generators need:
# Python with PIL (built with libimagequant) and numpy, and the fonts they draw with.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  python3 python3-pil python3-numpy \
  fonts-league-spartan fonts-comic-neue fonts-dejavu-core
