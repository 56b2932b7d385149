#!/bin/bash
# compare_ids.sh <ids program> <families folder>: the ids the registry holds
# must be exactly the "id" of every family definition in the folder.
set -euo pipefail
program=$1
folder=$2
registry=$("$program" | sort -n)
definitions=$(jq '.id' "$folder"/*/*.json | sort -n)
if [ "$registry" != "$definitions" ]; then
    echo "registry and definitions differ (< registry, > definitions):"
    diff <(echo "$registry") <(echo "$definitions") || true
    exit 1
fi
echo "$(echo "$registry" | wc -l) family ids match"
