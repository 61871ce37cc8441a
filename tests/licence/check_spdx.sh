#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project names its licence with an SPDX line near
# its top: the C++ sources, the CMake files, the scripts, the manual pages and
# the catalogue. Lists the files without one and exits 1.
#
#   check_spdx.sh SOURCE_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR"; exit 1; }
cd "$1"
missing=()
while IFS= read -r -d '' file; do
  head -n 5 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || missing+=("$file")
done < <(find . \( -path './build*' -o -path './.git' -o -path './tests/fuzz/corpus' \) -prune -o \
  -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.cpp.in' -o -name 'CMakeLists.txt' \
  -o -name '*.cmake' -o -name '*.sh' -o -name '*.py' -o -name '*.1' -o -name '*.po' \) -print0)
if [ ${#missing[@]} -ne 0 ]; then
  echo "These files name no licence (SPDX-License-Identifier: GPL-3.0-or-later):"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "every source file names its licence"
