#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Safe to run again.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libfftw3-dev libfftw3-bin qtbase5-dev
      libboost-dev libsndfile1-dev libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
