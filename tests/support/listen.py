#!/usr/bin/env python3
"""Listens to raw 16-bit stereo on stdin (a sink's monitor, read with a small latency) and
prints when sound starts and stops, as CLOCK_REALTIME nanoseconds:
  listening NS the first bytes read: the monitor delivers from here on
  sound NS     the first block with a sample not zero after silence
  silence NS   the first block of a zero run of at least SILENCE_MS after sound
  gap NS MS    a zero run of at least GAP_MS while sound plays (an underrun of a sound without
               pauses), printed when it ends
Blocks are 64 frames (1.45 ms at 44100 Hz), stamped when they arrive.
Usage: listen.py RATE SILENCE_MS GAP_MS"""
import os
import sys
import time

rate, silence_ms, gap_ms = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
block_frames = 64
block_bytes = block_frames * 4
sounding = False
zero_frames = 0
zero_since = 0
out = sys.stdout
pending = b""
listening = False
while True:
    data = os.read(0, 65536)
    if not data:
        break
    now = time.time_ns()
    if not listening:
        print("listening", now, file=out, flush=True)
        listening = True
    pending += data
    while len(pending) >= block_bytes:
        block, pending = pending[:block_bytes], pending[block_bytes:]
        silent = block.count(0) == block_bytes
        if not silent:
            if not sounding:
                print("sound", now, file=out, flush=True)
                sounding = True
            elif zero_frames * 1000 / rate >= gap_ms:
                print("gap", zero_since, f"{zero_frames * 1000 / rate:.1f}", file=out, flush=True)
            zero_frames = 0
            continue
        if zero_frames == 0:
            zero_since = now
        zero_frames += block_frames
        if sounding and zero_frames * 1000 / rate >= silence_ms:
            print("silence", zero_since, file=out, flush=True)
            sounding = False
