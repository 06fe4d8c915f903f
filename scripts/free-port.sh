#!/usr/bin/env bash
# Prints a loopback TCP port that nothing listens on, starting the search at a random point
# within 500 ports above $1: runs started at the same moment on one machine then rarely pick
# the same port before either server listens.
base=${1:-50000}
port=$((base + RANDOM % 500))
while (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null; do
    port=$((port + 1))
done
echo "$port"
