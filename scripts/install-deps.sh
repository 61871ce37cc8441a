#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to run again: packages already present are skipped, and the package
# lists are refreshed only when something is missing. While another install
# holds the package manager's lock, it waits for it, five minutes at most. It
# is quiet when all goes well; when apt-get fails, its output is shown.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev libxkbcommon-dev libxcb1-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev libsndfile1-dev
  libcairo2-dev libxml2-utils fonts-dejavu-core
  # varnel loads these by soname only when a command needs them
  libportaudio2 libasound2 libjack-jackd2-0 libsndfile1 libcairo2
  xvfb xauth xdotool openbox icewm x11-utils fonts-wine
  clang clang-format
  # the manual pages' and the shell completion's checks
  man-db mandoc bash-completion
  # the icons drawn from the SVG, the Debian package and the checks of its
  # metadata and desktop entry
  librsvg2-bin dpkg-dev appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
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
