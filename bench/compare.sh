#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tavinor-bench and the peer tools jdupes, fdupes, rdfind and rmlint on benchmark
# trees, warm (after one untimed run) and cold (page cache of the tree evicted before each
# run), and prints one table per case: median wall time, median CPU time (user + system)
# and the cores that makes busy on average, peak memory, groups and files found.
# The tools take turns run after run, each run starting with the next one, so a busy
# moment of the machine, or what the tool before left behind, hits them alike.
#
#   bench/compare.sh [-n RUNS] [-m warm|cold|both] [-b OLD_BENCH] [-t "TOOL..."] TREE...
#
# -b runs a tavinor-bench of another build beside this one, as "tavinor-before": build an
# earlier commit in a second folder and name its build/bench/tavinor-bench. -t names the
# tools to run (tavinor tavinor-before jdupes fdupes rdfind rmlint limit2 limit32; all but
# the limits by default). limit2 and limit32 are this machine's limit (limit-bench): a plain
# walk and the least reads a search must make, on 2 and on 32 threads; their plan is made
# once per tree before the runs.
# Trees come from ../shared/bench/make-tree.py; keep them under /tmp.
set -euo pipefail
runs=3
modes="warm cold"
before=""
tools="tavinor tavinor-before jdupes fdupes rdfind rmlint"
while getopts "n:m:b:t:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    m) [ "$OPTARG" = both ] || modes=$OPTARG ;;
    b) before=$OPTARG ;;
    t) tools=$OPTARG ;;
    *) exit 2 ;;
  esac
done
[ -n "$before" ] || tools=${tools//tavinor-before/}
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")/.." && pwd)
bench=$here/build/bench/tavinor-bench
[ -x "$bench" ] || { echo "build first: cmake --build build" >&2; exit 1; }
limit=$here/build/bench/limit-bench
for tool in $tools vmtouch; do
  case $tool in tavinor | tavinor-before | limit*) continue ;; esac
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install $tool)" >&2; exit 1; }
done

# One timed run: prints "seconds peak_kb cpu_seconds", the tool's output to $out.
timed() {
  local out=$1; shift
  /usr/bin/time -f "%e %M %U %S" -o /tmp/tavinor-time.$$ "$@" >"$out" 2>/dev/null || true
  awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}' /tmp/tavinor-time.$$ >/tmp/tavinor-time.$$.cpu
  mv /tmp/tavinor-time.$$.cpu /tmp/tavinor-time.$$
  cat /tmp/tavinor-time.$$
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Groups and files from each tool's own output.
count_tavinor() { awk '/^duplicate_groups/{g=$2} /^duplicate_files/{f=$2} /^bytes_read/{b=$2} END{print g, f, b}' "$1"; }
count_blank_separated() {  # jdupes and fdupes: sets separated by empty lines
  awk 'NF==0{if(n>1){g++;f+=n} n=0; next} {n++} END{if(n>1){g++;f+=n}; print g+0, f+0, "-"}' "$1"
}
count_rdfind() {  # rdfind's results file: a set is the lines that share its id
  awk '!/^#/ && NF >= 8 {n[$2 < 0 ? -$2 : $2]++} END {for (k in n) if (n[k] > 1) {g++; f += n[k]} print g+0, f+0, "-"}' "$1"
}
count_rmlint() {  # rmlint's JSON: one entry per duplicate path, the original of a set first
  python3 -c '
import json,sys
d=json.load(open(sys.argv[1])); sets={}
for e in d:
    if isinstance(e,dict) and e.get("type") in ("duplicate_file","emptyfile") and "checksum" in e:
        sets.setdefault((e["type"],e["checksum"],e.get("size")),0)
        sets[(e["type"],e["checksum"],e.get("size"))]+=1
g=sum(1 for v in sets.values() if v>1); f=sum(v for v in sets.values() if v>1)
print(g,f,"-")' "$1"
}

command_of() {
  case $1 in
    tavinor) cmd=("$bench" "$tree") ;;
    tavinor-before) cmd=("$before" "$tree") ;;
    jdupes) cmd=(jdupes -r -q "$tree") ;;
    fdupes) cmd=(fdupes -r -q "$tree") ;;
    rdfind) cmd=(rdfind -dryrun true -outputname /tmp/tavinor-rdfind.$$.txt "$tree") ;;
    rmlint) cmd=(rmlint -o json:/tmp/tavinor-rmlint.$$.json -T df "$tree") ;;
    limit2) cmd=("$limit" --threads 2 /tmp/tavinor-plan.$$ "$tree") ;;
    limit32) cmd=("$limit" --threads 32 /tmp/tavinor-plan.$$ "$tree") ;;
  esac
}

for tree in "$@"; do
  name=$(basename "$tree")
  case " $tools " in *" limit"*) "$limit" --plan "$tree" >/tmp/tavinor-plan.$$ ;; esac
  for mode in $modes; do
    declare -A times=() peaks=() cpus=()
    if [ "$mode" = warm ]; then
      for tool in $tools; do
        command_of $tool
        timed /tmp/tavinor-out.$$.$tool "${cmd[@]}" >/dev/null
      done
    fi
    list=($tools)
    for run in $(seq "$runs"); do
      # Each run starts with the next tool: what a tool leaves behind (caches, freed memory)
      # would otherwise always fall on the same one after it.
      for k in $(seq 0 $((${#list[@]} - 1))); do
        tool=${list[$(((run + k) % ${#list[@]}))]}
        command_of $tool
        [ "$mode" = cold ] && { sync; vmtouch -q -e "$tree"; }
        read -r s kb cpu < <(timed /tmp/tavinor-out.$$.$tool "${cmd[@]}")
        times[$tool]+="$s "
        peaks[$tool]+="$kb "
        cpus[$tool]+="$cpu "
      done
    done
    echo "## $name ($mode)"
    echo "| tool | wall median s | CPU median s | cores busy | peak MB | groups | files | bytes read |"
    echo "|---|---|---|---|---|---|---|---|"
    for tool in $tools; do
      out=/tmp/tavinor-out.$$.$tool
      case $tool in
        tavinor* | limit*) counts=$(count_tavinor $out) ;;
        rdfind) counts=$(count_rdfind /tmp/tavinor-rdfind.$$.txt) ;;
        rmlint) counts=$(count_rmlint /tmp/tavinor-rmlint.$$.json) ;;
        *) counts=$(count_blank_separated $out) ;;
      esac
      read -r g f b <<<"$counts"
      t=$(printf '%s\n' ${times[$tool]} | median)
      c=$(printf '%s\n' ${cpus[$tool]} | median)
      p=$(printf '%s\n' ${peaks[$tool]} | sort -n | tail -1)
      busy=$(awk -v c="$c" -v t="$t" 'BEGIN {printf "%.2f", (t > 0 ? c / t : 0)}')
      echo "| $tool | $t | $c | $busy | $((p / 1024)) | $g | $f | $b |"
    done
    echo
    unset times peaks cpus
  done
done
rm -f /tmp/tavinor-out.$$.* /tmp/tavinor-time.$$ /tmp/tavinor-plan.$$ /tmp/tavinor-rmlint.$$.json /tmp/tavinor-rdfind.$$.txt /tmp/rmlint.*.sh 2>/dev/null || true
