#!/usr/bin/env bash
# Prints a loopback TCP port that nothing listens on, starting the search at a random point
# within 500 ports above $1: runs started at the same moment on one machine then rarely pick
# the same port before either server listens. Callers start below the system's ephemeral range
# (32768 and up): a port there may be the local end of a client's connection, and a server then
# fails to listen on it on a busy machine.
base=${1:-50000}
port=$((base + RANDOM % 500))
while (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null; do
    port=$((port + 1))
done
echo "$port"
