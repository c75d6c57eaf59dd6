#!/usr/bin/env bash
# Remakes the PDFs of this folder from their sources, with groff and
# Ghostscript, and with LibreOffice. The tests read the PDFs, so neither is
# needed to run them.
set -euo pipefail
cd "$(dirname "$0")"
groff -Tps kerned-kjv-genesis-groff.tr | ps2pdf - kerned-kjv-genesis-groff.pdf
groff -Tps hyphens-kjv-genesis-groff.tr | ps2pdf - hyphens-kjv-genesis-groff.pdf
soffice --headless --convert-to pdf bidi-libreoffice.fodt bidi-punctuation-libreoffice.fodt
