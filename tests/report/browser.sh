#!/usr/bin/env bash
# Both report pages of the bundled sample school, as a browser shows them:
# the sample exported and imported by pasavel-cli with --informe, each page
# opened by Debian's chromium, headless, on an A4-sized window, and its
# screenshot taken. A screenshot must be there, of the page's size, and show
# a page drawn in colour (not a blank or an error page).
#
#   browser.sh BIN_DIR SOURCE_DIR OUTPUT_DIR
#
# Leaves report-export.png and report-import.png in OUTPUT_DIR (the docs'
# screenshots come from here: scripts/screenshots). Exit 77 (skipped) when
# chromium is missing.
set -euo pipefail
bin=$1
source=$2
output=$3
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
    echo "chromium no está instalado (scripts/install-deps lo instala): no se pueden mirar los informes"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/VTEMP" "$output"
cp "$source/data/centro-ejemplo.xml" "$work/"
"$bin/pasavel-cli" exportar "$work/centro-ejemplo.xml" --vtemp "$work/VTEMP" \
    --niveles "$source/data/niveles-ejemplo.csv" --descartar --marcos 1,2 \
    --informe "$work/centro-ejemplo-informe-exportacion.html" > "$work/exportar.log"
"$bin/pasavel-soluc-prueba" "$work/VTEMP" > /dev/null
"$bin/pasavel-cli" importar "$work/centro-ejemplo.xml" --vtemp "$work/VTEMP" \
    --informe "$work/centro-ejemplo-informe-importacion.html" > "$work/importar.log"

status=0
for direction in exportacion:export importacion:import; do
    page=$work/centro-ejemplo-informe-${direction%%:*}.html
    shot=$output/report-${direction##*:}.png
    rm -f "$shot"
    # A browser profile of its own, so that no running browser takes the page.
    timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
        --user-data-dir="$work/perfil" --screenshot="$shot" --window-size=1240,1754 \
        "file://$page" > "$work/chromium.log" 2>&1 || true
    if [ ! -s "$shot" ]; then
        echo "chromium no ha hecho la captura de $page:"
        cat "$work/chromium.log"
        status=1
        continue
    fi
    size=$(identify -format '%wx%h' "$shot")
    colours=$(identify -format '%k' "$shot")
    if [ "$size" != 1240x1754 ] || [ "$colours" -lt 200 ]; then
        echo "la captura de $page no muestra la página: $size, $colours colores"
        status=1
        continue
    fi
    echo "$shot: $size, $colours colores"
done
exit $status
