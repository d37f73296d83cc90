# A private D-Bus session bus for the test scripts, sourced after procs.sh. It has no service folders:
# nothing starts on it but what the script that made it starts.

# session_bus_start DIR: the bus, listening in DIR, its process recorded in DIR/pids; its address in
# SESSION_BUS and DIR/bus-address once it is up. False when it is not up within 10 s (DIR/dbus.log says why).
session_bus_start() {
    local dir=$1
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    rm -f "$dir/bus-address"
    dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address=3 3>"$dir/bus-address" \
        >"$dir/dbus.log" 2>&1 &
    proc_record $! "$dir/pids"
    local _
    for _ in $(seq 100); do
        if grep -q '^unix:' "$dir/bus-address" 2>/dev/null; then
            SESSION_BUS=$(head -n1 "$dir/bus-address")
            return 0
        fi
        sleep 0.1
    done
    return 1
}
