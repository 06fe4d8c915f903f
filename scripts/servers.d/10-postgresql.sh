# Sourced by test.sh: a throw-away PostgreSQL cluster on a loopback port, run as "postgres".
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$pg_bin/initdb" ]] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
pg_dir=$scratch/pg
mkdir -p "$pg_dir"
chown postgres:postgres "$pg_dir"
pg_port=$("$root/scripts/free-port.sh" 25432)
pg_password=tavrimoor_pw
echo "$pg_password" >"$pg_dir/pw"
chown postgres:postgres "$pg_dir/pw"
runuser -u postgres -- "$pg_bin/initdb" -D "$pg_dir/data" -U tavrimoor --pwfile="$pg_dir/pw" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 ||
    { cat "$pg_dir/initdb.log" >&2; exit 1; }
runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
    -o "-p $pg_port -k $pg_dir -c listen_addresses=127.0.0.1 -c max_connections=200 -c max_prepared_transactions=20 -c fsync=off" start >/dev/null ||
    { cat "$pg_dir/server.log" >&2; exit 1; }
on_exit "runuser -u postgres -- '$pg_bin/pg_ctl' -D '$pg_dir/data' -m immediate stop >/dev/null"
PGPASSWORD=$pg_password psql -h 127.0.0.1 -p "$pg_port" -U tavrimoor -d postgres -q -c 'CREATE DATABASE tavrimoor'
export TAVRIMOOR_TEST_PG="host=127.0.0.1 port=$pg_port dbname=tavrimoor user=tavrimoor password=$pg_password"
echo "PostgreSQL on 127.0.0.1:$pg_port"
