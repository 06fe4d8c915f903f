# Sourced by test.sh: a throw-away Firebird server on a loopback port with its own root folder
# (configuration, security database, locks), so nothing of the system service is touched.
fb_lib=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb_dir=$scratch/firebird
mkdir -p "$fb_dir/lock" "$fb_dir/tmp"
for item in plugins intl UDF lib include firebird.msg; do
    [[ -e "$fb_lib/$item" ]] && ln -s "$fb_lib/$item" "$fb_dir/$item"
done
cp "$fb_lib/plugins.conf" "$fb_dir/"
fb_secdb=$(ls /var/lib/firebird/3.0/system/security3.fdb 2>/dev/null || true)
[[ -n "$fb_secdb" ]] || { echo "Firebird security database template not found" >&2; exit 1; }
cp "$fb_secdb" "$fb_dir/security3.fdb"
fb_port=$("$root/scripts/free-port.sh" 23050)
fb_password=tavrimoor_pw
cat >"$fb_dir/firebird.conf" <<CONF
RemoteServicePort = $fb_port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb_dir/security3.fdb
DatabaseAccess = Full
AuthServer = Srp
UserManager = Srp
ServerMode = Super
CONF
echo "security.db = $fb_dir/security3.fdb" >"$fb_dir/databases.conf"
(
    export FIREBIRD=$fb_dir FIREBIRD_LOCK=$fb_dir/lock FIREBIRD_TMP=$fb_dir/tmp
    echo "create or alter user SYSDBA password '$fb_password' using plugin Srp; commit;" |
        isql-fb -q -user SYSDBA "$fb_dir/security3.fdb" >"$fb_dir/setup.log" 2>&1
    /usr/sbin/firebird >"$fb_dir/server.log" 2>&1 &
    echo $! >"$fb_dir/server.pid"
) || { cat "$fb_dir/setup.log" >&2; exit 1; }
on_exit "kill \$(cat '$fb_dir/server.pid') 2>/dev/null; sleep 1"
for _ in $(seq 1 60); do
    (echo >/dev/tcp/127.0.0.1/"$fb_port") 2>/dev/null && break
    sleep 0.5
done
echo "CREATE DATABASE '127.0.0.1/$fb_port:$fb_dir/tavrimoor.fdb' user 'SYSDBA' password '$fb_password' DEFAULT CHARACTER SET UTF8;" |
    isql-fb -q >"$fb_dir/create.log" 2>&1 || { cat "$fb_dir/create.log" "$fb_dir/server.log" >&2; exit 1; }
export TAVRIMOOR_TEST_FB="host=127.0.0.1 port=$fb_port dbname=$fb_dir/tavrimoor.fdb user=SYSDBA password=$fb_password"
echo "Firebird on 127.0.0.1:$fb_port"
