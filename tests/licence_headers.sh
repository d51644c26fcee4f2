#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# Every source file, script and CMake file of the repository names its licence near its top, so
# that a file copied out of the tree still says under which terms it may be used.
set -uo pipefail
source_dir=$1
# shellcheck source=tests/checks.sh
. "$source_dir/tests/checks.sh"
cd "$source_dir" || exit 1
missing=()
while IFS= read -r file; do
    head -n 4 "$file" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later" || missing+=("$file")
done < <(git ls-files -- '*.h' '*.cpp' '*.h.in' '*.sh' '*.py' '*.cmake' '*CMakeLists.txt' '.ci/run' '*.supp')
if [ "${#missing[@]}" -eq 0 ]; then
    ok "every source file, script and CMake file carries the SPDX licence line"
else
    fail "no SPDX licence line in: ${missing[*]}"
fi
[ -f LICENSE ] && grep -q "GNU GENERAL PUBLIC LICENSE" LICENSE && grep -q "Version 3" LICENSE &&
    ok "LICENSE holds the GPL version 3" || fail "LICENSE is not the GPL version 3"
checks_summary
