# Process records for the test scripts, sourced by desktop.sh and portal.sh.
# A record is "pid starttime": a pid alone may belong to another program by the time it is read back,
# the pair names one process for the life of the machine.

# The start time of a process (field 22 of /proc/PID/stat), empty when there is none.
proc_start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # The name (field 2) may hold spaces and parentheses: count fields after its closing parenthesis.
    local -a fields
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}

# proc_record PID FILE: appends the process's record to FILE.
proc_record() {
    echo "$1 $(proc_start_time "$1")" >>"$2"
}

# proc_ours PID STARTTIME: true while that very process is alive (a zombie counts as gone).
proc_ours() {
    [ -n "$2" ] || return 1
    [ "$(proc_start_time "$1")" = "$2" ] || return 1
    local state
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}

# proc_end_all FILE: ends the recorded processes that are still ours, last recorded first: SIGTERM, up
# to 5 s for them to go, then SIGKILL. Returns once none of them is left.
proc_end_all() {
    local file=$1 pid start alive
    [ -s "$file" ] || return 0
    tac "$file" | while read -r pid start; do
        proc_ours "$pid" "$start" && kill "$pid" 2>/dev/null
    done
    for _ in $(seq 50); do
        alive=0
        while read -r pid start; do proc_ours "$pid" "$start" && alive=1; done <"$file"
        [ $alive = 0 ] && return 0
        sleep 0.1
    done
    while read -r pid start; do
        proc_ours "$pid" "$start" && kill -9 "$pid" 2>/dev/null
    done <"$file"
    for _ in $(seq 50); do
        alive=0
        while read -r pid start; do proc_ours "$pid" "$start" && alive=1; done <"$file"
        [ $alive = 0 ] && return 0
        sleep 0.1
    done
    return 1
}
