#!/usr/bin/env python3
"""Latency and memory of the language server on a large file.

    bench/lsp_latency.py [--build build/release] [--workload structure] [--size-mb 10]
                         [--latency-edits 20] [--edits 1000] [--work /tmp/tessary-lsp-bench]

Generates an ICM file of about --size-mb MB with tessary_gen, starts
tessary-lsp, opens the file and then:

  latency  makes --latency-edits edits one at a time (a comment line at the
           top changes) and times each from sending the didChange to the
           arrival of the publishDiagnostics for its version;
  memory   sends --edits edits back to back, as fast as the server reads
           them, sampling the server's resident memory every 50 edits, then
           waits for the diagnostics of the last version.

It prints the check time of the plain command line on the same file for
comparison, the latencies (min, median, max) and the memory samples with
the peak (VmHWM).  The server holds at most the text, one pending and one
running check and the last analysis per document, so the samples stay flat
however many edits arrive.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import threading
import time

UNIT_BYTES = {"matrix": 367_000, "structure": 39_000, "text": 2_040_000, "diagnostics": 1_098_000}


class Server:
    def __init__(self, exe):
        self.proc = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.arrived = {}  # version -> (time, number of diagnostics)
        self.cond = threading.Condition()
        self.responses = {}
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            message = json.loads(out.read(length))
            now = time.perf_counter()
            with self.cond:
                if message.get("method") == "textDocument/publishDiagnostics":
                    params = message["params"]
                    self.arrived[params.get("version")] = (now, len(params["diagnostics"]))
                elif "id" in message:
                    self.responses[message["id"]] = message
                self.cond.notify_all()

    def send(self, message):
        body = json.dumps(message).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def wait_version(self, version, timeout=600):
        with self.cond:
            self.cond.wait_for(lambda: version in self.arrived, timeout)
            return self.arrived.get(version)

    def request(self, ident, method, params):
        self.send({"jsonrpc": "2.0", "id": ident, "method": method, "params": params})
        with self.cond:
            self.cond.wait_for(lambda: ident in self.responses, 600)
            return self.responses.get(ident)

    def memory_mb(self, field="VmRSS"):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) / 1024.0
        return 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--workload", default="structure", choices=sorted(UNIT_BYTES))
    parser.add_argument("--size-mb", type=float, default=10)
    parser.add_argument("--latency-edits", type=int, default=20)
    parser.add_argument("--edits", type=int, default=1000)
    parser.add_argument("--work", default="/tmp/tessary-lsp-bench")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    path = os.path.join(args.work, f"{args.workload}.icm")
    units = max(1, round(args.size_mb * 1_000_000 / UNIT_BYTES[args.workload]))
    subprocess.run([os.path.join(args.build, "tessary_gen"), args.workload, str(units), path], check=True)
    with open(path, encoding="latin-1") as f:
        text = f.read()
    print(f"file: {args.workload}, {len(text) / 1e6:.1f} MB, {text.count(chr(10))} lines")

    start = time.perf_counter()
    subprocess.run([os.path.join(args.build, "tessary"), "-f", path], stdout=subprocess.DEVNULL, check=False)
    print(f"command line check: {time.perf_counter() - start:.3f} s")

    server = Server(os.path.join(args.build, "tessary-lsp"))
    server.request(0, "initialize", {"capabilities": {}})
    uri = "file://" + path
    sent = time.perf_counter()
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": uri, "languageId": "icm", "version": 1, "text": text}}})
    arrived, count = server.wait_version(1)
    print(f"open: diagnostics after {arrived - sent:.3f} s ({count} diagnostics), "
          f"RSS {server.memory_mb():.0f} MB")

    def change(version):
        edited = f"| edit {version}\n" + text
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                     "params": {"textDocument": {"uri": uri, "version": version},
                                "contentChanges": [{"text": edited}]}})

    version = 1
    latencies = []
    for _ in range(args.latency_edits):
        version += 1
        sent = time.perf_counter()
        change(version)
        arrived, _ = server.wait_version(version)
        latencies.append(arrived - sent)
    if latencies:
        print(f"fresh diagnostics after a change ({len(latencies)} edits): min {min(latencies):.3f} s, "
              f"median {statistics.median(latencies):.3f} s, max {max(latencies):.3f} s")
    symbols_start = time.perf_counter()
    server.request(1, "textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    print(f"outline of the current version: {time.perf_counter() - symbols_start:.3f} s")

    samples = []
    first = version + 1
    start = time.perf_counter()
    for i in range(args.edits):
        version += 1
        change(version)
        if (i + 1) % 50 == 0:
            samples.append(server.memory_mb())
    sent_all = time.perf_counter()
    server.wait_version(version)
    done = time.perf_counter()
    published = sum(1 for v in server.arrived if v is not None and v >= first)
    print(f"{args.edits} edits sent in {sent_all - start:.1f} s; last diagnostics "
          f"{done - sent_all:.3f} s after the last edit; {published} of {args.edits} versions published, "
          "the others dropped as stale")
    if samples:
        print("RSS every 50 edits (MB): " + " ".join(f"{s:.0f}" for s in samples))
    print(f"RSS after: {server.memory_mb():.0f} MB, peak (VmHWM): {server.memory_mb('VmHWM'):.0f} MB")

    server.request(2, "shutdown", None)
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.proc.wait(timeout=60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
