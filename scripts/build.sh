#!/usr/bin/env bash
# Configures and builds the project in build/ (Release, Ninja).
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B "${ZV_BUILD_DIR:-build}" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "${ZV_BUILD_DIR:-build}" -j "$(nproc)"
