# A single-node Slurm cluster on this machine for tests and measurements: munged, slurmctld and
# slurmd on localhost with their key, configuration, state and logs in one temporary folder.
# Sourced by the scripts that use it:
#   slurm_can_start || exit 77       # says why not on standard output
#   slurm_start "$folder"            # exports SLURM_CONF; false (with the logs shown) on failure
#   slurm_stop                       # cancels the jobs, stops the daemons it started by their ids
# Only the processes started here are stopped, each by its own process id.

SLURM_PIDS=()
SLURM_DIR=

slurm_can_start() {
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: starting slurmctld and slurmd needs root"; return 1; fi
  local t
  for t in munged mungekey slurmctld slurmd sbatch srun scontrol sinfo squeue scancel snakemake python3; do
    if ! command -v "$t" >/dev/null 2>&1; then
      echo "skipped: $t is not installed (scripts/install-deps.sh installs munge, slurm-wlm and snakemake)"
      return 1
    fi
  done
}

# Two TCP ports nobody listens on.
slurm_free_ports() {
  python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(" ".join(str(x.getsockname()[1]) for x in s))'
}

# Waits up to $2 seconds for the command $1 to succeed.
slurm_wait_for() {
  local i
  for ((i = 0; i < $2 * 5; i++)); do
    if eval "$1" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  return 1
}

slurm_logs() {
  local f
  for f in "$SLURM_DIR"/munge/munged.log "$SLURM_DIR"/slurmctld.log "$SLURM_DIR"/slurmd.log; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }
  done
}

slurm_start() {
  SLURM_DIR=$1
  local host mem cpus ports ctl_port d_port
  host=$(hostname -s)
  cpus=$(nproc)
  # Half the memory, so that slurmd never finds less than it was told.
  mem=$(awk '/MemTotal/ { printf "%d", $2 / 2048 }' /proc/meminfo)
  read -r ctl_port d_port < <(slurm_free_ports)
  mkdir -p "$SLURM_DIR"/munge "$SLURM_DIR"/state "$SLURM_DIR"/spool
  chmod 700 "$SLURM_DIR"/munge

  mungekey --create --keyfile="$SLURM_DIR"/munge/munge.key >/dev/null 2>&1 ||
    dd if=/dev/urandom of="$SLURM_DIR"/munge/munge.key bs=1024 count=1 status=none
  chmod 400 "$SLURM_DIR"/munge/munge.key
  # --force: the folder lies under /tmp, which munged finds too open for a system daemon.
  munged --foreground --force --key-file="$SLURM_DIR"/munge/munge.key \
    --socket="$SLURM_DIR"/munge/munge.socket --pid-file="$SLURM_DIR"/munge/munged.pid \
    --log-file="$SLURM_DIR"/munge/munged.log --seed-file="$SLURM_DIR"/munge/munged.seed \
    >>"$SLURM_DIR"/munge/munged.out 2>&1 &
  SLURM_PIDS+=($!)
  if ! slurm_wait_for "[ -S '$SLURM_DIR/munge/munge.socket' ]" 10; then
    echo "munged did not start"; slurm_logs; return 1
  fi

  cat >"$SLURM_DIR"/slurm.conf <<CONF
ClusterName=sorveltest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctl_port
SlurmdPort=$d_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$SLURM_DIR/munge/munge.socket
StateSaveLocation=$SLURM_DIR/state
SlurmdSpoolDir=$SLURM_DIR/spool
SlurmctldPidFile=$SLURM_DIR/slurmctld.pid
SlurmdPidFile=$SLURM_DIR/slurmd.pid
SlurmctldLogFile=$SLURM_DIR/slurmctld.log
SlurmdLogFile=$SLURM_DIR/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MinJobAge=600
SlurmdTimeout=60
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$SLURM_DIR/slurm.conf
  slurmctld -D -i -f "$SLURM_CONF" >>"$SLURM_DIR"/slurmctld.out 2>&1 &
  SLURM_PIDS+=($!)
  slurmd -D -N "$host" -f "$SLURM_CONF" >>"$SLURM_DIR"/slurmd.out 2>&1 &
  SLURM_PIDS+=($!)
  if ! slurm_wait_for "sinfo -h -o %t | grep -qx idle" 30; then
    echo "the cluster did not come up"; sinfo 2>&1; slurm_logs; return 1
  fi
}

slurm_stop() {
  if [ -n "${SLURM_CONF:-}" ] && [ ${#SLURM_PIDS[@]} -ge 3 ]; then
    # Jobs first, while the controller still answers, so that no job step outlives the test.
    local jobs
    jobs=$(squeue -h -o %i 2>/dev/null | tr '\n' ' ')
    if [ -n "${jobs// /}" ]; then
      # shellcheck disable=SC2086
      scancel $jobs 2>/dev/null
      slurm_wait_for "[ -z \"\$(squeue -h -o %i)\" ]" 20
    fi
  fi
  local k pid
  # In the reverse order of starting: slurmd, slurmctld, munged.
  for ((k = ${#SLURM_PIDS[@]} - 1; k >= 0; k--)); do
    pid=${SLURM_PIDS[k]}
    kill "$pid" 2>/dev/null || continue
    slurm_wait_for "! kill -0 $pid" 15 || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  SLURM_PIDS=()
}
