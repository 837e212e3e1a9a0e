#!/usr/bin/env bash
# Checks an installed package: its include tree holds no private header of src/, and the shared
# library exports the public interface and little else.
# Usage: check_package.sh <install prefix>
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$1
status=0

# A header installed under a path that names a header of src/ is a private one.
while IFS= read -r header; do
    rel=${header#"${prefix}/include/"}
    if [[ -e src/${rel} ]]; then
        echo "private header installed: ${rel}"
        status=1
    fi
done < <(find "${prefix}/include" -type f)

lib=$(find "${prefix}" -name 'libvarnock_repository.so.*.*.*' | head -n 1)
exported=$(nm -D --defined-only "${lib}" | wc -l)
echo "exported symbols of $(basename "${lib}"): ${exported}"
# Symbols of the library's own private namespaces must not be reachable from outside (standard
# library instantiations over private types are left to the standard library's own visibility).
leaked=$(nm -DC --defined-only "${lib}" | cut -d' ' -f3- |
    grep -E '^((typeinfo|typeinfo name|vtable|VTT) for )?varnock::repository::(internal|datacontext)::' ||
    true)
if [[ -n ${leaked} ]]; then
    echo "internal symbols exported:"
    echo "${leaked}" | head -n 20
    status=1
fi
exit "${status}"
