#!/usr/bin/env bash
# Demo run without an account: starts the local platform simulator, then the program with every host
# pointing at it and a fresh temporary data folder (removed afterwards, as is the simulator).
#   scripts/demo.sh [more program arguments]       BUILD_DIR=build-x scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SIM="$BUILD_DIR/bin/platform-sim"
APP="$BUILD_DIR/bin/shangque"
if [ ! -x "$SIM" ] || [ ! -x "$APP" ]; then
  echo "demo: building platform-sim and shangque in $BUILD_DIR"
  [ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja
  cmake --build "$BUILD_DIR" --target platform-sim shangque
fi

WORK=$(mktemp -d -t shangque-demo-XXXXXX)
SIM_PID=""
cleanup() {
  if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

"$SIM" >"$WORK/sim.log" 2>&1 &
SIM_PID=$!
URL=""
for _ in $(seq 100); do
  URL=$(sed -n 's/^platform-sim listening on //p' "$WORK/sim.log")
  [ -n "$URL" ] && break
  kill -0 "$SIM_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$URL" ]; then
  echo "demo: the simulator did not start:" >&2
  cat "$WORK/sim.log" >&2
  exit 1
fi
echo "demo: simulator at $URL, data folder $WORK/data"

KEYS=(search_api public_api old_public_api mobile_web merchant order_list consumer_web announcement statistics
      parcel_query parcel_secure parcel_captcha parcel_site search_engine_result)
ARGS=(--data-dir "$WORK/data")
for key in "${KEYS[@]}"; do
  ARGS+=(--host "$key=$URL")
done

if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1 # the web engine refuses to start as root with its sandbox on
fi
"$APP" "${ARGS[@]}" "$@"
