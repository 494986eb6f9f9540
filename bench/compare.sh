#!/usr/bin/env bash
# Runs tavinor-bench and the peer tools jdupes, fdupes and rmlint on benchmark trees,
# warm (after one untimed run) and cold (page cache of the tree evicted before each run),
# and prints one table per case: median wall time, peak memory, groups and files found.
#
#   bench/compare.sh [-n RUNS] [-m warm|cold|both] TREE...
#
# Trees come from ../shared/bench/make-tree.py; keep them under /tmp.
set -euo pipefail
runs=3
modes="warm cold"
while getopts "n:m:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    m) [ "$OPTARG" = both ] || modes=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")/.." && pwd)
bench=$here/build/bench/tavinor-bench
[ -x "$bench" ] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in jdupes fdupes rmlint vmtouch; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install $tool)" >&2; exit 1; }
done

# One timed run: prints "seconds peak_kb", the tool's output to $out.
timed() {
  local out=$1; shift
  /usr/bin/time -f "%e %M" -o /tmp/tavinor-time.$$ "$@" >"$out" 2>/dev/null || true
  cat /tmp/tavinor-time.$$
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Groups and files from each tool's own output.
count_tavinor() { awk '/^duplicate_groups/{g=$2} /^duplicate_files/{f=$2} /^bytes_read/{b=$2} END{print g, f, b}' "$1"; }
count_blank_separated() {  # jdupes and fdupes: sets separated by empty lines
  awk 'NF==0{if(n>1){g++;f+=n} n=0; next} {n++} END{if(n>1){g++;f+=n}; print g+0, f+0, "-"}' "$1"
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

for tree in "$@"; do
  name=$(basename "$tree")
  for mode in $modes; do
    echo "## $name ($mode)"
    echo "| tool | wall median s | peak MB | groups | files | bytes read |"
    echo "|---|---|---|---|---|---|"
    for tool in tavinor jdupes fdupes rmlint; do
      case $tool in
        tavinor) cmd=("$bench" "$tree") ;;
        jdupes) cmd=(jdupes -r -q "$tree") ;;
        fdupes) cmd=(fdupes -r -q "$tree") ;;
        rmlint) cmd=(rmlint -o json:/tmp/tavinor-rmlint.$$.json -T df "$tree") ;;
      esac
      out=/tmp/tavinor-out.$$
      [ "$mode" = warm ] && timed $out "${cmd[@]}" >/dev/null
      times=() ; peaks=()
      for _ in $(seq "$runs"); do
        [ "$mode" = cold ] && { sync; vmtouch -q -e "$tree"; }
        read -r s kb < <(timed $out "${cmd[@]}")
        times+=("$s"); peaks+=("$kb")
      done
      case $tool in
        tavinor) counts=$(count_tavinor $out) ;;
        rmlint) counts=$(count_rmlint /tmp/tavinor-rmlint.$$.json) ;;
        *) counts=$(count_blank_separated $out) ;;
      esac
      read -r g f b <<<"$counts"
      t=$(printf '%s\n' "${times[@]}" | median)
      p=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
      echo "| $tool | $t | $((p / 1024)) | $g | $f | $b |"
    done
    echo
  done
done
rm -f /tmp/tavinor-out.$$ /tmp/tavinor-time.$$ /tmp/tavinor-rmlint.$$.json /tmp/rmlint.*.sh 2>/dev/null || true
