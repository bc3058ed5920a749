#!/usr/bin/env bash
# What the checkout's Wine processes are doing right now, for a program that hangs: the
# prefix's wineserver and every process of its session (found by the WINEPREFIX in its
# environment), each thread with its state, the kernel function it sleeps in and the
# system call it is blocked in (number and arguments), and where its file descriptors
# lead. tools/wine/run prints it when a program outlives TORVIA_HANG_SNAPSHOT_AFTER.
case ${BASH_SOURCE[0]} in */*) here=${BASH_SOURCE[0]%/*} ;; *) here=. ;; esac
source "$here/env.sh"
server_dir=$(torvia_wineserver_dir)
echo "== Wine snapshot $(date '+%F %T'): prefix $WINEPREFIX, server folder ${server_dir:-none}, load $(cut -d' ' -f1-3 /proc/loadavg)"

# threads <pid> <fds to list>: each thread's state, kernel wait function and system call
# (number and arguments: the first argument of a read or poll is the descriptor it waits
# on), then the process's first descriptors (sockets and pipes show their inodes).
threads() {
  local pid=$1 t state wchan sc
  for t in /proc/"$pid"/task/*; do
    state=$(awk '{print $3}' "$t/stat" 2>/dev/null)
    wchan=$(cat "$t/wchan" 2>/dev/null)
    sc=$(cat "$t/syscall" 2>/dev/null)
    echo "     thread ${t##*/} $state ${wchan:-?} syscall: ${sc:-?}"
  done
  echo "     $(ls /proc/"$pid"/fd 2>/dev/null | wc -l) descriptors"
  ls -l /proc/"$pid"/fd 2>/dev/null | awk 'NR > 1 {printf "     fd %s -> %s\n", $(NF-2), $NF}' | sort -n -k2 | head -"$2"
}

for p in /proc/[0-9]*; do
  pid=${p#/proc/}
  [ "$pid" = $$ ] && continue
  exe=$(readlink "$p/exe" 2>/dev/null) || continue
  case "$exe" in
    */wineserver*)
      [ -n "$server_dir" ] && [ "$(readlink "$p/cwd" 2>/dev/null)" = "$server_dir" ] || continue
      echo "-- wineserver $pid ($(tr '\0' ' ' <"$p/cmdline"))"
      threads "$pid" 0
      ;;
    */wine64|*/wine|*/wine64-preloader|*/wine-preloader)
      tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
      echo "-- $pid $(tr '\0' ' ' <"$p/cmdline" | cut -c1-160)"
      threads "$pid" 12
      ;;
  esac
done
