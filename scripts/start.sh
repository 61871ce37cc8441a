#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds the programs, and starts the desktop program
# in a working folder prepared with the sample files (run/ in the checkout, or
# the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target varnelkompozitor varnel -j"$(nproc)"
exec bash scripts/run-desktop.sh "$@"
