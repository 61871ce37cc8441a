#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the three windows, the melody view and the gallery again off screen
# and puts the pictures that the manual (docs/MANUAL.md) and the README show
# in docs/, with the rendering setup that drew them (Qt, its platform and
# style, the font files). The test
# ScreenshotTest.PicturesInDocsAreCurrent compares docs/ with the windows (and
# MelodyViewPictureTest.PicturesInDocsAreCurrent with the view):
# run this after a change to what a window shows, and commit docs/.
#
#   scripts/update-screenshots.sh        (build folder: build/, or $VARNEL_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${VARNEL_BUILD_DIR:-build}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target app_window_tests varnel -j"$(nproc)" >/dev/null
shots=$build/screenshots
rm -f "$shots"/offscreen-*.png "$shots"/screenshot-setup.txt
QT_QPA_PLATFORM=offscreen "$build/tests/ui/app_window_tests" \
    --gtest_filter=ScreenshotTest.TheThreeWindowsAsFirstShown:MelodyViewPictureTest.WhileAMelodyPlays:GalleryPictureTest.WithAFewComposedMelodies \
    >/dev/null

mkdir -p docs
cp "$shots/offscreen-MuzForm1.png" docs/main-window.png
cp "$shots/offscreen-MuzForm2BESM4.png" docs/besm4-window.png
cp "$shots/offscreen-MuzForm3.png" docs/synthesis-window.png
cp "$shots/offscreen-MelodyView-source.png" docs/melody-view-source.png
cp "$shots/offscreen-MelodyView-besm4.png" docs/melody-view-besm4.png
cp "$shots/offscreen-Gallery.png" docs/gallery-window.png
cp "$shots/screenshot-setup.txt" docs/screenshot-setup.txt
# The sweep the manual shows, drawn by varnel on the sample files in Russian.
sweep=$(mktemp -d)
cp data/Muz72IN.TXT data/Posledovatel.TXT "$sweep/"
: >"$sweep/Muz72Out.TXT"
(cd "$sweep" && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$build/cli/varnel" sweep \
  --order 1,2 --ranks 1..2,1..2,1,1,1,1,1 --svg sweep-example.svg >/dev/null)
cp "$sweep/sweep-example.svg" docs/sweep-example.svg
rm -rf "$sweep"
echo "docs/: main-window.png besm4-window.png synthesis-window.png" \
  "melody-view-source.png melody-view-besm4.png gallery-window.png sweep-example.svg" \
  "screenshot-setup.txt"
