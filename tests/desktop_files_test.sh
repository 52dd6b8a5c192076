#!/usr/bin/env bash
# Installs the game into a scratch folder as `cmake --install` would put it
# under /usr, and checks what a desktop needs from it: the program, its menu
# entry, its icons, its AppStream metadata and its manual page, each where
# desktops look for it, each naming the others rightly, each passing its
# validator. Usage: desktop_files_test.sh <build dir> [cmake]
set -uo pipefail

build=${1:?usage: desktop_files_test.sh <build dir> [cmake]}
cmake=${2:-cmake}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# shellcheck source=tests/check_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/check_helpers.sh"

render_with_man() { MANWIDTH=80 man --warnings -l "$1" >/dev/null; }

need() {
  command -v "$1" >/dev/null || {
    fail "$1 is missing: install the Debian package $2 (bash tools/setup test does)"
    return 1
  }
}

if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$stage/install.log" 2>&1; then
  cat "$stage/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi
usr=$stage/usr
desktop=$usr/share/applications/tictactoe.desktop
metainfo=$usr/share/metainfo/com.example.tictactoe.metainfo.xml
manpage=$usr/share/man/man6/tictactoe.6
sizes=(32 48 64 96 128 192 256)

[[ -f $usr/bin/tictactoe && -x $usr/bin/tictactoe ]] || fail "bin/tictactoe is not an installed program"
for file in "$desktop" "$metainfo" "$manpage"; do
  [[ -f $file ]] || fail "not installed: ${file#"$stage"}"
done

# Each icon is a square PNG of its folder's size; the width and height are
# the two big-endian words after the signature and the IHDR header.
for n in "${sizes[@]}"; do
  png=$usr/share/icons/hicolor/${n}x${n}/apps/tictactoe.png
  if [[ ! -f $png ]]; then
    fail "not installed: ${png#"$stage"}"
    continue
  fi
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ "$w $h" == "$n $n" ]] || fail "${png#"$stage"} is ${w}x${h}"
done

# The entry starts the installed program, shows the installed icon and
# matches the window's class; the metadata offers the same program.
if [[ -f $desktop ]]; then
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [[ -n $exec_name && -x $usr/bin/$exec_name ]] || fail "Exec=$exec_name is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -n $icon && -f $usr/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "Icon=$icon is not an installed icon"
  grep -qx 'StartupWMClass=tictactoe' "$desktop" || fail "StartupWMClass is not the window's class tictactoe"
fi
if [[ -f $metainfo ]]; then
  grep -q '<binary>tictactoe</binary>' "$metainfo" || fail "metainfo does not provide the binary tictactoe"
fi

if need desktop-file-validate desktop-file-utils && [[ -f $desktop ]]; then
  silent desktop-file-validate desktop-file-validate "$desktop"
fi
if need appstreamcli appstream && [[ -f $metainfo ]]; then
  # validate-tree also checks that the launchable names an installed entry.
  appstreamcli validate --no-net --pedantic --strict "$metainfo" >&2 || fail "appstreamcli validate"
  appstreamcli validate-tree --no-net --pedantic --strict "$usr" >&2 || fail "appstreamcli validate-tree"
fi

if [[ -f $manpage ]]; then
  export LC_ALL=C.UTF-8
  if command -v groff >/dev/null; then
    silent groff groff -man -Tutf8 -ww -z "$manpage"
  fi
  if command -v man >/dev/null; then
    silent "man -l" render_with_man "$manpage"
  fi
  command -v groff >/dev/null || command -v man >/dev/null ||
    echo "WARNING: neither groff nor man is installed: the manual page was not rendered" >&2
fi

# The icons are drawn at each size: filled nearly edge to edge (the opaque
# part spans at least 90 % of the icon, as other desktop icons do), and from
# 64 px up not an enlargement by whole pixels of the 32 px icon or of one at
# half the size (at least a tenth of the pixels differ from such a blow-up).
if command -v convert >/dev/null && command -v compare >/dev/null; then
  for n in "${sizes[@]}"; do
    png=$usr/share/icons/hicolor/${n}x${n}/apps/tictactoe.png
    [[ -f $png ]] || continue
    read -r w h < <(convert "$png" -alpha extract -threshold 50% -bordercolor black -border 1 -trim -format '%w %h\n' info:)
    ((w * 10 >= n * 9 && h * 10 >= n * 9)) || fail "${png#"$stage"}: the picture fills only ${w}x${h} of ${n}x${n}"
    ((n >= 64)) || continue
    for small in 32 $((n / 2)); do
      differ=$(convert "$png" -sample "${small}x${small}" -sample "${n}x${n}" PNG32:- |
        compare -metric AE - "$png" null: 2>&1)
      ((${differ%%.*} * 10 >= n * n)) ||
        fail "${png#"$stage"} is a ${small}x${small} icon blown up: rerun tools/pictures/make_icons.py"
    done
  done
else
  echo "WARNING: ImageMagick is not installed: the icons were not checked for being drawn at their size" >&2
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed files: all checks passed"
