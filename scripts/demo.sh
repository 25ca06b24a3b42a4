#!/usr/bin/env bash
# Sets up, builds, makes one FT8 receive period and decodes it through the
# engine with the front-end stand-in.  The period is a synthesised signal
# when the test-signal generator is built, otherwise silence.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
bin="${ZV_BUILD_DIR:-build}/bin"
mkdir -p out
if [ -x "$bin/zelvo-synth" ]; then
  "$bin/zelvo-synth" -o out/demo.wav "1500 0.2 -10 CQ K1ABC FN42"
else
  echo "zelvo-synth is not built: decoding a silent period instead" >&2
  "$bin/zelvo-silence" -o out/demo.wav
fi
"$bin/zelvo-decode" --mode ft8 out/demo.wav
