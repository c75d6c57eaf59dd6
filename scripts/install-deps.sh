#!/usr/bin/env bash
# Installs every Debian 12 package the build, the program and the tests need.
# The one list of dependencies: both README commands and .ci/run call this script.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # program
  libwxgtk3.2-dev libcurl4-openssl-dev
  # services
  libxml2-dev libchm-dev libzip-dev
  # the EPUB packer deflates whole files with libdeflate
  libdeflate-dev
  # Boost 1.81, whose Boost.Regex is header-only (1.74's library loads ICU)
  libboost1.81-dev
  # PDF engine (MuPDF is static only and brings its own dependencies)
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
  libharfbuzz-dev libfreetype-dev libjpeg-dev libpng-dev libtiff-dev libgif-dev
  # fonts the theme generator renders words with
  fonts-dejavu-core
  # the "Arial" of the page-range hints (metric-compatible Liberation Sans)
  fonts-liberation
  # MOBI to PDF: installed fonts for what MuPDF's own fonts lack (Chinese, Japanese, Korean)
  fonts-noto-cjk libfontconfig-dev
  # tests
  libgtest-dev libgmock-dev xvfb xauth libxext-dev epubcheck default-jre-headless
  fp-utils libreoffice-writer-nogui python3 unzip zip poppler-utils
  # a real exFAT disk for the staging tests: an image formatted and mounted through FUSE
  exfat-fuse exfatprogs fuse3
  # the office process kept for a run of Word files is reached over its UNO bridge
  python3-uno
  clang libclang-rt-14-dev
)

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
