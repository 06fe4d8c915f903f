# Sourced by test.sh: a throw-away MariaDB server on a loopback port, run as "mysql".
# No test statement runs for two minutes; one a test leaves behind on a cut link (the server
# goes on until it next writes to the client) ends then instead of taking a core for the rest
# of the run.
my_dir=$scratch/mariadb
mkdir -p "$my_dir/data"
chown -R mysql:mysql "$my_dir"
my_port=$("$root/scripts/free-port.sh" 23306)
my_password=tavrimoor_pw
mariadb-install-db --no-defaults --user=mysql --datadir="$my_dir/data" --auth-root-authentication-method=normal \
    --skip-test-db >"$my_dir/install.log" 2>&1 || { cat "$my_dir/install.log" >&2; exit 1; }
runuser -u mysql -- mariadbd --no-defaults --datadir="$my_dir/data" --socket="$my_dir/mysqld.sock" \
    --pid-file="$my_dir/mysqld.pid" --port="$my_port" --bind-address=127.0.0.1 --skip-name-resolve \
    --innodb-flush-log-at-trx-commit=0 --innodb-buffer-pool-size=64M --max-connections=300 \
    --max-statement-time=120 \
    --log-error="$my_dir/error.log" >"$my_dir/stdout.log" 2>&1 &
on_exit "kill \$(cat '$my_dir/mysqld.pid' 2>/dev/null) 2>/dev/null; sleep 1"
for _ in $(seq 1 60); do
    mariadb-admin --no-defaults --socket="$my_dir/mysqld.sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.5
done
mariadb --no-defaults --socket="$my_dir/mysqld.sock" -uroot -e "
    CREATE DATABASE tavrimoor CHARACTER SET utf8mb4;
    CREATE USER 'tavrimoor'@'127.0.0.1' IDENTIFIED BY '$my_password';
    GRANT ALL ON *.* TO 'tavrimoor'@'127.0.0.1';" || { cat "$my_dir/error.log" >&2; exit 1; }
export TAVRIMOOR_TEST_MYSQL="host=127.0.0.1 port=$my_port dbname=tavrimoor user=tavrimoor password=$my_password"
echo "MariaDB on 127.0.0.1:$my_port"
