#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the program from the staged install tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec build/stage/bin/converter
