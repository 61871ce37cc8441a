#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cpack makes the Debian package from the build folder; the package has the
# expected fields and dependencies (a package for every library the programs
# name), a description of what they do, holds every installed file in its
# place under /usr, the documentation the windows point to with every file it
# links to, and what it holds is valid and runs: the AppStream metadata
# together with the desktop entry and icons, the icons' sizes, varnel's
# version; its manual pages are compressed and its md5sums match. It is what
# a distribution takes: a machine-readable copyright file and a changelog of
# its version, programs built with the hardening flags and without .comment,
# and lintian --pedantic has nothing to say of it but the false alarms it is
# told of, each with its reason.
# Usage: deb_package.sh CPACK CPACK_CONFIG VERSION PACKAGE_VERSION PNG_SIZE_SCRIPT
set -uo pipefail
cpack=$1 config=$2 version=$3 package_version=$4 png_size=$5
# The maintainer is a setting of the build (VARNEL_PACKAGE_MAINTAINER, the
# repository's author unless told otherwise): the package names whoever the
# configuration names, as "Name <address>".
maintainer=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$config")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

if ! "$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/varnelkompozitor_${package_version}_${arch}.deb
if [ ! -f "$deb" ]; then
  ls "$work/out"
  echo "FAIL: no $deb"
  exit 1
fi

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnelkompozitor ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$package_version" ] ||
  fail "Version is '$(field Version)', not $package_version"
[ "${package_version%-*}" = "$version" ] || fail "the package's version $package_version is not $version's"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" ||
  fail "the configured maintainer '$maintainer' is not \"Name <address>\""
[ "$(field Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(field Maintainer)', not '$maintainer'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
# Depends holds the libraries that dpkg-shlibdeps found the programs link to
# (the C library and Qt) and, kept by hand, those they load by name.
depends=", $(field Depends),"
for package in libportaudio2 libasound2 libsndfile1 libcairo2 libxml2 libzip4 libc6 \
               libstdc++6 libqt6core6 libqt6widgets6; do
  grep -Eq ", ${package//+/\\+}( \([^)]*\))?," <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(field Recommends)" = "libjack-jackd2-0 | libjack0" ] ||
  fail "Recommends is '$(field Recommends)'"
# Each tool's whole output is taken before grep looks at it: under pipefail a
# grep -q that stops at the first match would let the writer die of SIGPIPE
# and fail the check at random.
info=$(dpkg-deb -I "$deb")
grep -q '^ Description: .*BESM-4' <<<"$info" || fail "the description does not name BESM-4"
# What the programs do besides, which the description and the AppStream
# metadata (further below) both name.
described=(import MIDI MusicXML ABC LilyPond sweep "piano roll" gallery)
description=$(sed -n '/^ Description:/,$p' <<<"$info" | tr -s ' \n' '  ')
for word in "${described[@]}"; do
  grep -Fq "$word" <<<"$description" || fail "the description does not name $word"
done

# The files, each in its place (a link by its own name).
dpkg-deb -c "$deb" | awk '{print $($(NF - 1) == "->" ? NF - 2 : NF)}' | sed 's|^\./|/|' >"$work/contents"
for path in \
  /usr/bin/varnel \
  /usr/bin/varnelkompozitor \
  /usr/share/man/man1/varnel.1.gz \
  /usr/share/man/man1/varnelkompozitor.1.gz \
  /usr/share/bash-completion/completions/varnel \
  /usr/share/applications/varnelkompozitor.desktop \
  /usr/share/metainfo/io.github.varnelkompozitor.varnelkompozitor.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/varnelkompozitor.svg \
  /usr/share/icons/hicolor/48x48/apps/varnelkompozitor.png \
  /usr/share/icons/hicolor/256x256/apps/varnelkompozitor.png \
  /usr/share/varnelkompozitor/Muz72IN.TXT \
  /usr/share/varnelkompozitor/Posledovatel.TXT \
  /usr/share/varnelkompozitor/README.md \
  /usr/share/doc/varnelkompozitor/README.md \
  /usr/share/doc/varnelkompozitor/docs/MANUAL.md \
  /usr/share/doc/varnelkompozitor/data/README.md \
  /usr/share/doc/varnelkompozitor/copyright \
  /usr/share/doc/varnelkompozitor/changelog.Debian.gz \
  /usr/share/lintian/overrides/varnelkompozitor; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
outside=$(grep -v '^/usr/\?$' "$work/contents" | grep -v '^/usr/\(bin\|share\)/')
[ -z "$outside" ] || fail "the package puts files outside /usr/bin and /usr/share: $outside"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' >"$work/owners"
[ ! -s "$work/owners" ] || fail "files not owned by root: $(cat "$work/owners")"

# What it holds, unpacked.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
tree=$(appstreamcli validate-tree --pedantic --no-net "$root" 2>&1)
[ $? -eq 0 ] && ! grep -q '^[IWEP]: ' <<<"$tree" || fail "appstreamcli validate-tree --pedantic: $tree"
metainfo=$(tr -s ' \n' '  ' <"$root/usr/share/metainfo/io.github.varnelkompozitor.varnelkompozitor.metainfo.xml")
for word in "${described[@]}"; do
  grep -Fq "$word" <<<"$metainfo" || fail "the AppStream description does not name $word"
done
entry=$(desktop-file-validate "$root/usr/share/applications/varnelkompozitor.desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$entry" ] || fail "desktop-file-validate: $entry"
"$png_size" 48x48 "$root/usr/share/icons/hicolor/48x48/apps/varnelkompozitor.png" \
  256x256 "$root/usr/share/icons/hicolor/256x256/apps/varnelkompozitor.png" ||
  fail "the icons have the wrong sizes"
# Every library a program names, whether it links to it or loads it by name
# when a command needs it, comes with the package: the package of this
# release that holds it is in Depends, or Recommends where it is one a
# program can do without.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
relations=" $(field Depends), $(field Recommends), "
relations=${relations//|/,}
for program in varnel varnelkompozitor; do
  named=$(strings -a "$root/usr/bin/$program" | grep -E '^lib[A-Za-z0-9_+.-]*\.so\.[0-9]+$' | sort -u)
  [ "$program" != varnel ] || grep -qx 'libxml2\.so\.2' <<<"$named" ||
    fail "no library found in varnel by its name: $named"
  for soname in $named; do
    owners=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | sed 's/: .*//; s/, /\n/g' |
             sed 's/:.*//' | sort -u)
    [ -n "$owners" ] || { fail "$program names $soname, which no package here holds"; continue; }
    found=
    for owner in $owners; do
      grep -Eq "[ ,]${owner//+/\\+}( \([^)]*\))? *," <<<"$relations" && found=$owner
    done
    [ -n "$found" ] || fail "$program names $soname of $(tr '\n' ' ' <<<"$owners")but the package does not depend on it"
  done
done
# The manual pages are compressed, as Debian keeps them, and man reads them.
for page in varnel varnelkompozitor; do
  file=$root/usr/share/man/man1/$page.1.gz
  [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 1f8b ] || fail "$file is not gzip"
  shown=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
  grep -q '^NAME$' <<<"$shown" || fail "man -l $file shows no NAME"
done
# The windows send the reader to README.md, section "The windows", and to
# data/README.md for the sample files: both are in the package's documentation,
# and the section leads on to the manual. Every file the installed README and
# manual link to is installed where the link says.
doc=$root/usr/share/doc/varnelkompozitor
grep -qx '## The windows' "$doc/README.md" || fail "the installed README has no section \"The windows\""
grep -q '^# Sample melody files' "$doc/data/README.md" ||
  fail "data/README.md of the documentation is not the description of the sample files"
sed -n '/^## The windows$/,/^## /p' "$doc/README.md" | grep -q '](docs/MANUAL.md' ||
  fail "the README's section \"The windows\" does not lead on to docs/MANUAL.md"
for page in README.md docs/MANUAL.md; do
  for target in $(grep -o '](\([^)#]*\)' "$doc/$page" | sed 's/^](//' | grep -v '^[a-z]*:' | sort -u); do
    [ -e "$(dirname "$doc/$page")/$target" ] || fail "$page links to $target, which the package lacks"
  done
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums >"$work/md5sums"
(cd "$root" && md5sum --quiet -c "$work/md5sums") || fail "md5sums do not match the files"
got=$("$root/usr/bin/varnel" --version 2>&1)
[ "$got" = "varnel $version" ] || fail "varnel --version says '$got'"
# The build may carry debugging information; the package does not, nor the
# compilers' .comment. The programs are built hardened: position-independent,
# with full RELRO and bind-now, the stack protector and fortified calls.
for program in varnel varnelkompozitor; do
  file=$root/usr/bin/$program
  sections=$(readelf -S "$file")
  if grep -q '\.debug_info' <<<"$sections"; then
    fail "$program is not stripped"
  fi
  if grep -q '\.comment' <<<"$sections"; then
    fail "$program has a .comment section"
  fi
  header=$(readelf -h "$file") dynamic=$(readelf -d "$file") segments=$(readelf -lW "$file")
  symbols=$(readelf --dyn-syms -W "$file")
  grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" ||
    fail "$program is not position-independent"
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO"
  grep -Eq 'BIND_NOW|FLAGS.* NOW' <<<"$dynamic" || fail "$program is not bound now"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -Eq '__[a-z]+_chk(@|$| )' <<<"$symbols" || fail "$program calls no fortified function"
done

# The copyright file in Debian's machine-readable format, for the GPL.
copyright=$root/usr/share/doc/varnelkompozitor/copyright
[ "$(head -n1 "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file names no GPL-3.0-or-later"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to the GPL's text"
# The changelog, compressed as Debian keeps it, of this version and maintainer.
changelog=$root/usr/share/doc/varnelkompozitor/changelog.Debian.gz
[ "$(od -An -tx1 -N2 "$changelog" | tr -d ' ')" = 1f8b ] || fail "$changelog is not gzip"
zcat "$changelog" >"$work/changelog"
parsed=$(dpkg-parsechangelog -l "$work/changelog" 2>&1)
grep -qx "Version: $package_version" <<<"$parsed" || fail "the changelog's version: $parsed"
grep -qx "Maintainer: $maintainer" <<<"$parsed" || fail "the changelog's maintainer: $parsed"

# lintian, pedantic and with its notes: nothing but its false alarms, which
# the package overrides, each override after the comment that gives its
# reason.
report=$(lintian --pedantic --display-info --display-experimental "$deb" 2>&1)
if grep -E '^[EWIPX]: ' <<<"$report"; then
  fail "lintian --pedantic says the above"
fi
overrides=$root/usr/share/lintian/overrides/varnelkompozitor
awk '/^#/ { reason = 1; next } /^varnelkompozitor: / { if (!reason) print; next } { reason = 0 }' \
  "$overrides" >"$work/unexplained"
[ ! -s "$work/unexplained" ] || fail "overrides without their reason: $(cat "$work/unexplained")"

[ "$failures" -eq 0 ] && echo "ok: $deb"
[ "$failures" -eq 0 ]
