#!/usr/bin/env bash
# Checks that the core half's programs run without the widget toolkit: none of them needs a
# library of Qt's widget, chart, PDF or printing modules.
# Usage: scripts/check-core-links.sh program...
set -euo pipefail

failures=0
for program in "$@"; do
  needed=$(readelf -d "$program" | grep -E 'NEEDED.*libQt6(Widgets|Charts|Pdf|PdfWidgets|PrintSupport|OpenGLWidgets)' || true)
  if [ -n "$needed" ]; then
    echo "check-core-links: $program needs a widget library:" >&2
    echo "$needed" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "check-core-links: $# core programs need no widget library"
