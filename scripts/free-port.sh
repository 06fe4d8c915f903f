#!/usr/bin/env bash
# Prints a loopback TCP port that nothing listens on, starting the search at $1.
port=${1:-50000}
while (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null; do
    port=$((port + 1))
done
echo "$port"
