#!/usr/bin/env bash
# Checks that the configure step used nothing a fresh machine would lack: every CMake package
# configuration, library, program and pkg-config file recorded in the build tree's CMakeCache
# belongs to a Debian package that scripts/setup.sh installs or that one of those hard-depends
# on. A machine that merely happens to have an extra package installed fails here, naming it.
# Usage: scripts/check-packages.sh [build folder]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-${VIEWER_TEST_BUILD:-build/test}}
cache=$build/CMakeCache.txt
[ -f "$cache" ] || { echo "check-packages: $cache is missing; configure first" >&2; exit 2; }

# What setup installs, and everything those hard-depend on.
mapfile -t wanted < <(scripts/setup.sh --list)
declare -A allowed
while IFS= read -r package; do
  package=${package#<}
  package=${package%>}
  allowed[${package%%:*}]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${wanted[@]}" | grep -v '^ ')

# The files the configure step used.
files=()
while IFS= read -r entry; do
  name=${entry%%:*}
  value=${entry#*=}
  case "$value" in '' | *-NOTFOUND | /tmp/* | "$PWD"/*) continue ;; esac
  if [[ "$entry" == *_DIR:PATH=* ]]; then
    # A package configuration: <Name>Config.cmake or <name>-config.cmake in that folder.
    package=${name%_DIR}
    lower=${package,,}
    for config in "$value/${package}Config.cmake" "$value/${lower}-config.cmake"; do
      [ -f "$config" ] && files+=("$config")
    done
  elif [[ "$entry" == *:FILEPATH=* ]] && [ -f "$value" ]; then
    files+=("$value")
  fi
done < <(grep -E '^[A-Za-z0-9_.+-]+:(PATH|FILEPATH)=' "$cache")

# pkg-config modules that were checked and found.
while IFS= read -r line; do
  prefix=${line#__pkg_config_arguments_}
  prefix=${prefix%%:*}
  grep -q "^${prefix}_FOUND:INTERNAL=1$" "$cache" || continue
  for module in $(echo "${line#*=}" | tr ';' ' '); do
    case "$module" in REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | \
      NO_CMAKE_ENVIRONMENT_PATH) continue ;; esac
    module=${module%%[<>=]*}
    path=$(pkg-config --path "$module" 2>/dev/null || true)
    [ -n "$path" ] && files+=("$path")
  done
done < <(grep -E '^__pkg_config_arguments_' "$cache")

# The Debian package of each file, asked in one go: as recorded, then through its real path
# (a recorded path may be a link that no package ships).
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
declare -A owner
read_owners() {
  local line paths
  while IFS= read -r line; do
    [[ "$line" == diversion* ]] && continue
    paths=${line#*: }
    line=${line%%: /*}
    line=${line%%,*}
    owner[$paths]=${line%%:*}
  done < <(dpkg -S "$@" 2>/dev/null || true)
}
read_owners "${files[@]}"
declare -A real
unowned=()
for file in "${files[@]}"; do
  if [ -z "${owner[$file]:-}" ]; then
    real[$file]=$(realpath "$file")
    unowned+=("${real[$file]}")
  fi
done
[ ${#unowned[@]} -eq 0 ] || read_owners "${unowned[@]}"

failures=0
for file in "${files[@]}"; do
  package=${owner[$file]:-${owner[${real[$file]:-}]:-}}
  if [ -z "$package" ]; then
    echo "check-packages: $file belongs to no Debian package (installed by hand?)" >&2
    failures=$((failures + 1))
  elif [ -z "${allowed[$package]:-}" ]; then
    echo "check-packages: package $package ($file) is not installed by scripts/setup.sh" \
      "nor a hard dependency of what it installs" >&2
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "check-packages: $failures file(s) a fresh machine would lack; add their packages to" \
    "scripts/setup.sh" >&2
  exit 1
fi
echo "check-packages: ${#files[@]} files of the configure step come from setup's packages"
