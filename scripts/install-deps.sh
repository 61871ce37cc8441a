#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need.
# Safe to run again: packages already present are skipped, and the package
# lists are refreshed only when something is missing. While another install
# holds the package manager's lock, it waits for it, five minutes at most. It
# is quiet when all goes well; when apt-get fails, its output is shown.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev libxkbcommon-dev libxcb1-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev libsndfile1-dev
  libcairo2-dev libxml2-utils fonts-dejavu-core
  # varnel loads these by soname only when a command needs them
  libportaudio2 libasound2 libjack-jackd2-0 libsndfile1 libcairo2
  xvfb xauth xdotool openbox icewm x11-utils fonts-wine
  # the window managers and the other program of the focus tests; xfwm4 and
  # metacity run in a D-Bus session of their own
  xfwm4 fluxbox metacity xterm dbus-x11
  # the tiling window managers, twm, and a Wayland session: sway headless
  # with Xwayland, typed at with wtype, Qt's Wayland platform (which the
  # program leaves for Xwayland unless asked), and xhost, which lets the
  # tests' X tools into the compositor user's Xwayland
  i3-wm herbstluftwm twm sway xwayland wtype qt6-wayland x11-xserver-utils
  clang clang-format
  # the manual pages' and the shell completion's checks
  man-db mandoc bash-completion
  # the icons drawn from the SVG, the Debian package and the checks of its
  # metadata, its desktop entry and the package itself
  librsvg2-bin dpkg-dev appstream desktop-file-utils lintian
  # the English run of the windows under an English locale, and the check of
  # the English texts' catalogue with gettext's own tool
  locales gettext
  # varnel import reads MusicXML with libxml2 and .mxl with libzip, loaded
  # by soname when a MusicXML file is read
  libxml2-dev libzip-dev libxml2 libzip4
  # the programs that check the scores, the imports and the tuned MIDI
  abcmidi abcm2ps lilypond musescore3 fluidsynth fluid-soundfont-gm python3-numpy
  # the walk of the windows' accessibility tree, as a screen reader sees it,
  # on an accessibility bus of its own inside a D-Bus session
  at-spi2-core python3-pyatspi dbus-daemon
)

# The locales the tests run the programs under; Debian generates none but C.
locales=(en_US.UTF-8 ru_RU.UTF-8)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# A locale is listed by locale -a as, say, "en_US.utf8".
missing_locales() {
  local l present
  present=$(locale -a 2>/dev/null)
  for l in "${locales[@]}"; do
    grep -qix "${l%%.*}.utf-\?8" <<<"$present" || echo "$l"
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# Enables each missing locale in /etc/locale.gen and generates them.
# The scores' Cyrillic titles need a font that has them (DejaVu); a font
# cache written while another install was under way can lack it, and then
# LilyPond warns of missing glyphs. The cache is made again only then.
refresh_font_cache() {
  local families
  families=$(fc-list : family 2>/dev/null)
  grep -qi dejavu <<<"$families" || $SUDO fc-cache -f >/dev/null 2>&1 || true
}

generate_locales() {
  local wanted l
  wanted=$(missing_locales)
  [ -z "$wanted" ] && return 0
  for l in $wanted; do
    if ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  refresh_font_cache
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs apt-get with its output kept aside, and shows that output if it fails.
apt_get() {
  if ! $SUDO env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=300 "$@" >"$log" 2>&1; then
    echo "install-deps.sh: apt-get $1 failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
generate_locales
refresh_font_cache
