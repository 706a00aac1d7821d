#!/usr/bin/env bash
# Long fuzzing, for whoever wants to search further than the test suite does:
#
#     scripts/fuzz-explore.sh [SECONDS [TARGET...]]
#
# runs each fuzz target (all of them by default; a TARGET is a folder name in fuzz/corpus, such
# as practice_library) for SECONDS (default 600) from a seed of the clock, starting from its
# corpus. What it finds lands in that corpus, fuzz/corpus/<target>/, so scripts/test.sh replays
# it from then on: an input that fails the target (crash-, leak-, timeout- or oom- and its SHA-1)
# and the new inputs that reach code the corpus did not reach yet (named by their SHA-1). Commit
# them with the fix. A target stops at its first failure; the run ends with status 1 if any failed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

seconds=${1:-600}
[ $# -gt 0 ] && shift
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz-explore.sh [SECONDS [TARGET...]]" >&2
    exit 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(kelvo_fuzz_targets)
for name in "${targets[@]}"; do
    if [ ! -d "$KELVO_ROOT/fuzz/corpus/$name" ]; then
        echo "No fuzz target $name; the targets are: $(kelvo_fuzz_targets | paste -sd' ')" >&2
        exit 2
    fi
done

kelvo_install_packages "${KELVO_BUILD_PACKAGES[@]}" "${KELVO_FUZZ_PACKAGES[@]}"
kelvo_build build-fuzz -DKELVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -- fuzz_all

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-fuzz-explore.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=()
for name in "${targets[@]}"; do
    corpus="$KELVO_ROOT/fuzz/corpus/$name"
    mkdir -p "$work/$name/found" "$work/$name/artifacts"
    echo "== fuzz_$name, $seconds s"
    status=0
    # New inputs go to the scratch folder first; the committed corpus is only read.
    (cd "$work" && kelvo_fuzz "$name" -max_total_time="$seconds" -artifact_prefix="$work/$name/artifacts/" \
        -print_final_stats=1 "$work/$name/found" "$corpus") >"$work/$name.log" 2>&1 || status=$?
    grep -E '^#[0-9]+[[:space:]]+DONE|^INFO: Seed:' "$work/$name.log" || true
    # Slow inputs (slow-unit-) are no failure: on a busy machine any input may be slow.
    for artifact in "$work/$name/artifacts"/{crash,leak,timeout,oom}-*; do
        [ -e "$artifact" ] || continue
        cp "$artifact" "$corpus/"
        echo "found: fuzz/corpus/$name/$(basename "$artifact")"
    done
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -n 60 "$work/$name.log" >&2
        continue
    fi
    # Only the inputs that reach code the corpus does not reach join it (how often a piece of code
    # runs does not count), so its replay stays short.
    before=$(find "$corpus" -type f | wc -l)
    (cd "$work" && kelvo_fuzz "$name" -merge=1 -use_counters=0 "$corpus" "$work/$name/found") >"$work/$name.merge.log" 2>&1 || {
        tail -n 30 "$work/$name.merge.log" >&2
        exit 1
    }
    echo "$(($(find "$corpus" -type f | wc -l) - before)) new inputs in fuzz/corpus/$name"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}; the inputs are in their corpus folders, and scripts/test.sh replays them." >&2
    exit 1
fi
echo "Nothing failed."
