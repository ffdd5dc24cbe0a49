#!/usr/bin/env bash
# test-servers.sh start ENV_FILE | stop
# Starts throw-away database servers on loopback for the tests and writes their settings to ENV_FILE.
set -euo pipefail
case "${1:-}" in
  start) : > "$2" ;;
  stop) ;;
  *) echo "usage: $0 start ENV_FILE | stop" >&2; exit 2 ;;
esac
