#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the program need ("run") or the build, the program, tests
# and test servers need ("test").
# Idempotent: only missing packages are installed, and apt's lists are refreshed only then.
set -euo pipefail
mode=${1:-run}

build_pkgs=(build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc libqt6sql6-ibase
  unixodbc-dev odbc-mdbtools libmariadb-dev
  libqscintilla2-qt6-dev libsqlite3-dev libpugixml-dev libsodium-dev
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev)
# The drivers behind the connection dialog's kinds that Debian packages: FreeTDS for SQL Server and
# Sybase ASE, MDB Tools for Access files, the Firebird client (with Qt's driver above) and the common
# ODBC drivers for the plain ODBC kind. The program needs them to run, not to build.
run_pkgs=(tdsodbc odbc-mdbtools libfbclient2 unixodbc odbc-postgresql odbc-mariadb libsqliteodbc)
# clang with its libFuzzer runtime and the symbolizer its reports use build and run the fuzz targets, lld
# links the test programs; mdbtools' SQL tool runs statements on the Access test file.
test_pkgs=(postgresql-15 postgresql-client-15 mariadb-server mariadb-client firebird3.0-server firebird3.0-utils
  tdsodbc libsqliteodbc odbc-postgresql mdbtools xvfb xauth clang libclang-rt-dev llvm lld)

pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
if [ "$mode" = test ]; then
  pkgs+=("${test_pkgs[@]}")
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
echo "Installing: ${missing[*]}"
# Server packages must not start their services at install time; the test script starts its own.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
# Firebird's package asks for a SYSDBA password; let it pick a random one.
echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections 2>/dev/null || true
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
