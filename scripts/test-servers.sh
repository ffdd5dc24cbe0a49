#!/usr/bin/env bash
# Throw-away database servers for the tests, on loopback and free ports, with data under /tmp.
#
#   test-servers.sh start ENV_FILE   start PostgreSQL 15, MariaDB and Firebird 3.0; write their settings
#                                    (LUMORA_PG_*, LUMORA_MY_*, LUMORA_FB_*) to ENV_FILE as shell assignments
#   test-servers.sh stop [ENV_FILE]  stop the servers of that start and remove their data; without
#                                    ENV_FILE, those of every start whose shell has gone
#
# Every start makes its own instance folder, so runs side by side do not meet; a start first removes
# instances whose starting shell has gone (left behind by an interrupted run).
set -euo pipefail

base=/tmp/lumora-test-servers
pgbin=/usr/lib/postgresql/15/bin
fblib=$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1)
wait_seconds=${LUMORA_SERVER_WAIT:-60}

log() { echo "test-servers: $*" >&2; }
die() {
  log "$*"
  exit 1
}

# Runs a command as a service account when we are root (servers refuse to run as root), else as ourselves.
as_user() {
  local user=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local p tries=0
  while :; do
    p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    if ! port_in_use "$p" && ! grep -qx "$p" "$base"/*/ports 2>/dev/null; then
      echo "$p" >>"$inst/ports"
      echo "$p"
      return
    fi
    tries=$((tries + 1))
    [ $tries -lt 100 ] || die "no free port found"
  done
}

random_password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

# wait_until DESCRIPTION LOGFILE COMMAND...: retries COMMAND for up to $wait_seconds seconds.
wait_until() {
  local what=$1 logfile=$2 i
  shift 2
  for ((i = 0; i < wait_seconds * 4; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.25
  done
  log "$what did not come up within ${wait_seconds}s; its log:"
  tail -n 30 "$logfile" >&2 2>/dev/null || true
  return 1
}

# A server that has exited but not been reaped yet (a zombie) counts as gone.
alive() { [ -r "/proc/$1/stat" ] && ! awk '{ exit ($3 == "Z") ? 0 : 1 }' "/proc/$1/stat" 2>/dev/null; }

kill_pidfile() {
  local f=$1 pid i
  [ -s "$f" ] || return 0
  pid=$(cat "$f")
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 80; i++)); do
    alive "$pid" || return 0
    sleep 0.25
  done
  kill -9 "$pid" 2>/dev/null || true
}

stop_instance() {
  local dir=$1
  [ -d "$dir" ] || return 0
  if [ -f "$dir/pg/data/postmaster.pid" ]; then
    if ! as_user postgres "$pgbin/pg_ctl" -D "$dir/pg/data" -m immediate -w -t 30 stop >/dev/null 2>&1; then
      head -n 1 "$dir/pg/data/postmaster.pid" >"$dir/pg/postmaster.pid1"
      kill_pidfile "$dir/pg/postmaster.pid1"
    fi
  fi
  kill_pidfile "$dir/my/mariadbd.pid"
  kill_pidfile "$dir/fb/firebird.pid"
  rm -rf "$dir"
}

remove_stale() {
  local dir owner
  for dir in "$base"/*/; do
    [ -d "$dir" ] || continue
    owner=$(cat "$dir/owner" 2>/dev/null || echo 0)
    if [ "$owner" = 0 ] || ! kill -0 "$owner" 2>/dev/null; then
      log "removing a stale instance: $dir"
      stop_instance "${dir%/}"
    fi
  done
}

start_postgresql() {
  local d=$inst/pg port pw
  port=$(free_port)
  pw=$(random_password)
  mkdir -p "$d"
  printf '%s\n' "$pw" >"$d/pwfile"
  [ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$d"
  as_user postgres "$pgbin/initdb" -D "$d/data" -U lumora --pwfile="$d/pwfile" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$d/initdb.log" 2>&1 || {
    tail -n 20 "$d/initdb.log" >&2
    die "initdb failed"
  }
  rm -f "$d/pwfile"
  as_user postgres "$pgbin/pg_ctl" -D "$d/data" -l "$d/server.log" -w -t "$wait_seconds" \
    -o "-p $port -k $d -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" start >/dev/null ||
    {
      tail -n 20 "$d/server.log" >&2
      die "PostgreSQL did not start"
    }
  wait_until "PostgreSQL" "$d/server.log" as_user postgres "$pgbin/pg_isready" -h 127.0.0.1 -p "$port"
  as_user postgres "$pgbin/psql" -X -q -h "$d" -p "$port" -U lumora -d postgres \
    -c "CREATE DATABASE lumora_test" >/dev/null
  cat >>"$env_file" <<EOF
LUMORA_PG_HOST=127.0.0.1
LUMORA_PG_PORT=$port
LUMORA_PG_USER=lumora
LUMORA_PG_PASSWORD=$pw
LUMORA_PG_DATABASE=lumora_test
EOF
  log "PostgreSQL on 127.0.0.1:$port"
}

start_mariadb() {
  local d=$inst/my port pw runas=() sql
  port=$(free_port)
  pw=$(random_password)
  mkdir -p "$d"
  if [ "$(id -u)" -eq 0 ]; then
    chown mysql:mysql "$d"
    runas=(--user=mysql)
  fi
  mariadb-install-db --no-defaults --datadir="$d/data" "${runas[@]}" --auth-root-authentication-method=socket \
    --skip-test-db >"$d/install.log" 2>&1 || {
    tail -n 20 "$d/install.log" >&2
    die "mariadb-install-db failed"
  }
  setsid mariadbd --no-defaults --datadir="$d/data" "${runas[@]}" --port="$port" --bind-address=127.0.0.1 \
    --socket="$d/mysqld.sock" --pid-file="$d/mariadbd.pid" --log-error="$d/server.log" --skip-log-bin \
    --innodb-buffer-pool-size=32M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=0 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci </dev/null >/dev/null 2>&1 &
  wait_until "MariaDB" "$d/server.log" mariadb-admin --no-defaults --socket="$d/mysqld.sock" -uroot ping
  sql="CREATE DATABASE lumora_test CHARACTER SET utf8mb4;
CREATE USER 'lumora'@'127.0.0.1' IDENTIFIED BY '$pw';
CREATE USER 'lumora'@'localhost' IDENTIFIED BY '$pw';
GRANT ALL ON *.* TO 'lumora'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL ON *.* TO 'lumora'@'localhost' WITH GRANT OPTION;"
  mariadb --no-defaults --socket="$d/mysqld.sock" -uroot -e "$sql"
  cat >>"$env_file" <<EOF
LUMORA_MY_HOST=127.0.0.1
LUMORA_MY_PORT=$port
LUMORA_MY_USER=lumora
LUMORA_MY_PASSWORD=$pw
LUMORA_MY_DATABASE=lumora_test
EOF
  log "MariaDB on 127.0.0.1:$port"
}

# Firebird gets a private root (its own configuration, security database and lock folder), so that it
# neither needs nor disturbs the system's Firebird service.
start_firebird() {
  local d=$inst/fb port pw root f
  port=$(free_port)
  pw=$(random_password)
  root=$d/root
  mkdir -p "$root" "$d/lock" "$d/tmp" "$d/data"
  for f in plugins intl UDF lib firebird.msg plugins.conf fbtrace.conf; do
    [ -e "$fblib/$f" ] && ln -s "$fblib/$f" "$root/$f"
  done
  cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
AuthServer = Srp
UserManager = Srp
UdfAccess = None
SecurityDatabase = $d/security3.fdb
EOF
  echo "security.db = $d/security3.fdb" >"$root/databases.conf"
  [ -n "$fblib" ] && [ -r /var/lib/firebird/3.0/system/security3.fdb ] ||
    die "Firebird's security database is missing (is firebird3.0-server installed?)"
  cp /var/lib/firebird/3.0/system/security3.fdb "$d/security3.fdb"
  export FIREBIRD=$root FIREBIRD_LOCK=$d/lock FIREBIRD_TMP=$d/tmp
  # Embedded access to our own copy sets a SYSDBA password that only this run knows.
  isql-fb -q -user SYSDBA "$d/security3.fdb" >"$d/isql.log" 2>&1 <<EOF || {
CREATE OR ALTER USER SYSDBA PASSWORD '$pw' USING PLUGIN Srp;
COMMIT;
EOF
    cat "$d/isql.log" >&2
    die "cannot set the Firebird SYSDBA password"
  }
  setsid /usr/sbin/firebird </dev/null >"$d/server.log" 2>&1 &
  echo $! >"$d/firebird.pid"
  wait_until "Firebird" "$d/server.log" port_in_use "$port"
  isql-fb -q >"$d/isql.log" 2>&1 <<EOF || {
CREATE DATABASE '127.0.0.1/$port:$d/data/test.fdb' USER 'SYSDBA' PASSWORD '$pw' DEFAULT CHARACTER SET UTF8;
COMMIT;
CREATE DATABASE '127.0.0.1/$port:$d/data/template.fdb' USER 'SYSDBA' PASSWORD '$pw' DEFAULT CHARACTER SET UTF8;
EOF
    cat "$d/isql.log" >&2
    die "cannot create the Firebird test database"
  }
  unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
  cat >>"$env_file" <<EOF
LUMORA_FB_HOST=127.0.0.1
LUMORA_FB_PORT=$port
LUMORA_FB_USER=SYSDBA
LUMORA_FB_PASSWORD=$pw
LUMORA_FB_DATABASE=$d/data/test.fdb
LUMORA_FB_TEMPLATE=$d/data/template.fdb
EOF
  # Test programs copy the never-opened template into a database of their own here (Firebird's
  # concurrent schema changes in one database conflict); it may be another user than the server.
  chmod 1777 "$d/data"
  chmod a+r "$d/data/template.fdb"
  log "Firebird on 127.0.0.1:$port"
}

cmd=${1:-}
case "$cmd" in
start)
  env_file=${2:?usage: test-servers.sh start ENV_FILE}
  mkdir -p "$base"
  chmod 755 "$base"
  remove_stale
  inst=$(mktemp -d "$base/run.XXXXXX")
  chmod 755 "$inst"
  # The shell that started us owns the instance; when it is gone, the next start cleans up.
  echo "$PPID" >"$inst/owner"
  : >"$env_file"
  chmod 600 "$env_file"
  echo "LUMORA_TEST_SERVERS_DIR=$inst" >>"$env_file"
  trap 'stop_instance "$inst"' ERR
  start_postgresql
  start_mariadb
  start_firebird
  trap - ERR
  ;;
stop)
  if [ -n "${2:-}" ]; then
    dir=$(sed -n 's/^LUMORA_TEST_SERVERS_DIR=//p' "$2" 2>/dev/null || true)
    case "$dir" in
    "$base"/run.*) stop_instance "$dir" ;;
    *) log "no instance recorded in $2" ;;
    esac
  else
    remove_stale
  fi
  ;;
*)
  echo "usage: test-servers.sh start ENV_FILE | stop [ENV_FILE]" >&2
  exit 2
  ;;
esac
