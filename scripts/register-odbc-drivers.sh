#!/usr/bin/env bash
# Registers the ODBC drivers that the connection dialog's kinds use under the names the program asks
# for ("FreeTDS" for SQL Server and Sybase ASE, "MDBTools" for Access files). Debian's packages usually
# register them; a driver left out (an install without odbcinst, a hand-edited odbcinst.ini) is added.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

register() { # NAME LIBRARY DESCRIPTION
  local name=$1 library=$2 description=$3
  if odbcinst -q -d -n "$name" >/dev/null 2>&1; then
    return
  fi
  local path
  path=$(dpkg -S "$library" 2>/dev/null | grep -o "/[^ ]*/$library\$" | head -1 || true)
  if [ -z "$path" ] || [ ! -e "$path" ]; then
    echo "register-odbc-drivers: $library is not installed; $name stays unregistered" >&2
    return
  fi
  local template
  template=$(mktemp)
  printf '[%s]\nDescription=%s\nDriver=%s\nSetup=%s\nUsageCount=1\n' \
    "$name" "$description" "$path" "$path" >"$template"
  $SUDO odbcinst -i -d -f "$template" >/dev/null
  rm -f "$template"
  echo "register-odbc-drivers: registered $name"
}

register FreeTDS libtdsodbc.so "FreeTDS driver for Microsoft SQL Server and Sybase ASE"
register MDBTools libmdbodbc.so "MDB Tools driver for Microsoft Access files"
