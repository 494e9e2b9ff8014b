#!/usr/bin/env bash
# Checks every source of the viewer's targets against the table CMake writes at configure time
# (<build>/viewer-targets.txt: target|half|dependencies|Qt modules|sources):
#   - a core target includes no header of Qt's widget, chart, PDF or printing modules;
#   - a core target depends on no gui target;
#   - a target includes Qt headers only of the modules it or its dependencies declare;
#   - a target includes headers of src/<library> only when it is that library or depends on it
#     (directly or through its dependencies).
# Usage: scripts/check-includes.sh [build folder]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."

table=${1:-${VIEWER_TEST_BUILD:-build/test}}/viewer-targets.txt
[ -f "$table" ] || { echo "check-includes: $table is missing; configure first" >&2; exit 2; }

widget_modules=" QtWidgets QtCharts QtPdf QtPdfWidgets QtPrintSupport QtOpenGLWidgets "
declare -A half deps modules sources
qt_headers=""
while IFS='|' read -r name h d m s; do
  case "$name" in
    '#'* | '') continue ;;
    qt-headers) qt_headers=$h; continue ;;
  esac
  half[$name]=$h
  deps[$name]=${d//,/ }
  modules[$name]=${m//,/ }
  sources[$name]=${s//,/ }
done <"$table"

# The targets a target may include from: itself and everything below it.
declare -A closure
reach() {
  local target=$1 seen=" $1 " queue=($1) next dependency
  while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    for dependency in ${deps[$next]:-}; do
      case "$seen" in *" $dependency "*) ;; *) seen+="$dependency " queue+=("$dependency") ;; esac
    done
  done
  closure[$target]=$seen
}
for target in "${!half[@]}"; do reach "$target"; done

# Sets `module` to the Qt module ("QtWidgets") of an included Qt header, empty when it is none.
declare -A module_of
qt_module() {
  local header=$1 found="" directory
  if [[ -n "${module_of[$header]+set}" ]]; then
    module=${module_of[$header]}
    return
  fi
  if [[ "$header" == Qt*/* ]]; then
    found=${header%%/*}
  elif [[ "$header" == Q* && "$header" != */* ]]; then
    for directory in "$qt_headers"/Qt*; do
      if [ -f "$directory/$header" ]; then
        found=$(basename "$directory")
        break
      fi
    done
  fi
  module_of[$header]=$found
  module=$found
}

failures=0
fail() {
  echo "check-includes: $*" >&2
  failures=$((failures + 1))
}

for target in $(printf '%s\n' "${!half[@]}" | sort); do
  # Qt modules the target may use: its own and those of everything below it.
  allowed=" "
  for below in ${closure[$target]}; do
    for module in ${modules[$below]:-}; do allowed+="Qt$module "; done
    if [ "${half[$target]}" = core ] && [ "${half[$below]:-}" = gui ]; then
      fail "$target (core) depends on the gui target $below"
    fi
  done
  files=()
  for file in ${sources[$target]}; do [ -f "$file" ] && files+=("$file"); done
  [ ${#files[@]} -gt 0 ] || continue
  while IFS= read -r match; do
    file=${match%%:*}
    match=${match#*:}
    line=${match%%:*}
    header=${match#*:}
    header=${header#*#*include*[<\"]}
    header=${header%%[>\"]*}
    qt_module "$header"
    if [ -n "$module" ]; then
      if [ "${half[$target]}" = core ] && [[ "$widget_modules" == *" $module "* ]]; then
        fail "$file:$line: the core target $target includes <$header> ($module)"
      elif [[ "$allowed" != *" $module "* ]]; then
        fail "$file:$line: $target includes <$header> of $module, which it does not declare"
      fi
      continue
    fi
    library=${header%%/*}
    if [[ "$header" == */* && -f "src/$library/CMakeLists.txt" ]]; then
      if [[ "${closure[$target]}" != *" $library "* ]]; then
        fail "$file:$line: $target includes \"$header\" of $library, which it does not depend on"
      fi
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" || true)
done

if [ "$failures" -gt 0 ]; then
  echo "check-includes: $failures fault(s)" >&2
  exit 1
fi
echo "check-includes: ${#half[@]} targets checked"
