"""A mapping back end for tests: a MaplabCom WebSocket server on Debian's
python3-websockets.

Command line:

    maplab_backend.py --vio-folder DIR [--port N] [--scenario NAME]
                      [--protocol-version V] [--file-wait SECONDS]
                      [--step-delay SECONDS] [--slow-seconds SECONDS]

--port           port to listen on (0, the default, takes a free one). The
                 server listens on 127.0.0.1 and, where the machine has it, on
                 ::1 at the same port.
--vio-folder     the real VIO folder behind the "/workspace_..." paths of the
                 request (its "vio_folder" argument).
--scenario       what the server plays after a SingleFlightMapping request:
                   normal          StartedTracking, TrackingFailure,
                                   TrackingComplete (two sub-maps),
                                   StartedOpti, OptiUpdate and
                                   SingleFlightMappingResults, after writing
                                   tiny map files into the VIO folder (and
                                   opti_map_1/1d68f4b2d31130a4c46f28dbd933ae0b.yaml
                                   when "do_calibration" is true);
                   processing-error  ... StartedOpti, then ProcessingError
                                   (type 4, "Optimization diverged");
                   malformed       ... StartedOpti, then a text that is not JSON;
                   wrong-version   ... StartedOpti, then a message of version 1.0;
                   drop            ... StartedOpti, then the connection is
                                   dropped without a closing handshake;
                   slow            ... StartedOpti, then nothing for
                                   --slow-seconds (default 30), then the
                                   normal results;
                   early-error     ProcessingError (type 5, "Back end
                                   stopped") at once, before any input is
                                   checked (the frames are still being
                                   extracted).
--protocol-version  the envelope version of every message the server sends
                 (default 1.0.0; another value provokes version errors).
--file-wait      how long the wait for camera0.csv and every PNG it names may
                 go without a new one (default 60 s). Missing inputs, or an
                 imu0.csv whose lines do not have seven fields with
                 increasing times, end the run with ProcessingError type 2
                 and the reason.
--step-delay     pause between two messages of a scenario (default 0.05 s).
--app-maps       write the maps as the application loads them: each tracking
                 sub-map's "pointcloud.pcd" (ASCII PCD) and
                 "trajectory.traj" in its folder "tracking_map_<i>" before
                 TrackingComplete names them, and the final map's two files
                 of the same names at the top of the VIO folder (its
                 "final_map" then has no "map"). Without it the sub-maps are
                 only named and the final map is "opti_map_1" with
                 "pointcloud.ply" and "trajectory.csv".

Output (through veldrapeer): the port on the first line, then one JSON object
per line:
  {"event": "message", "text": <text received>, "parsed": <its object>,
   "canonical": <json.dumps(parsed, sort_keys=True, separators=(",", ":"),
                 ensure_ascii=False)>}
  {"event": "not-json", "text": <text received>}
  {"event": "inputs", "ok": <bool>, "reason": <text>}
  {"event": "closed", "code": <close code the client sent, or null>}
"""
import argparse
import asyncio
import json
import os
import socket
import sys
import time

import websockets
import veldrapeer

CALIBRATION_NAME = "1d68f4b2d31130a4c46f28dbd933ae0b.yaml"


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--vio-folder", required=True)
    parser.add_argument("--scenario", default="normal",
                        choices=["normal", "processing-error", "malformed", "wrong-version", "drop", "slow",
                                 "early-error"])
    parser.add_argument("--protocol-version", default="1.0.0")
    parser.add_argument("--file-wait", type=float, default=60.0)
    parser.add_argument("--step-delay", type=float, default=0.05)
    parser.add_argument("--slow-seconds", type=float, default=30.0)
    parser.add_argument("--app-maps", action="store_true")
    return parser.parse_args()


ARGS = parse_args()


def envelope(cmd, args=None, version=None):
    return json.dumps({"version": version or ARGS.protocol_version, "cmd": cmd, "args": args or {}})


def real_path(path, workspace):
    """The file behind a path of the request, as the back end sees it."""
    if not path:
        return path
    if workspace and (path == workspace or path.startswith(workspace + "/")):
        return os.path.join(ARGS.vio_folder, path[len(workspace):].lstrip("/"))
    return path


def check_inputs(request):
    """Waits for the frame list and its images, then checks imu0.csv. The
    engine writes the images while the back end runs, as fast as the machine
    lets it: the wait ends when they are all there, or when none came for
    --file-wait seconds. Answers (ok, reason)."""
    workspace = request.get("vio_folder", "")
    cam_file = real_path(request.get("cam_file", ""), workspace)
    cam_folder = real_path(request.get("camera_folder", ""), workspace)
    imu_file = real_path(request.get("imu_file", ""), workspace)
    deadline = time.monotonic() + ARGS.file_wait
    missing = cam_file
    present = -1
    while time.monotonic() < deadline:
        missing = None
        found = 0
        if not os.path.isfile(cam_file):
            missing = cam_file
        else:
            with open(cam_file, encoding="utf-8") as f:
                names = [line.split(",")[0].strip() for line in f if line.strip()]
            if not names:
                missing = cam_file + " (no frames)"
            for name in names:
                if not os.path.isfile(os.path.join(cam_folder, name)):
                    missing = os.path.join(cam_folder, name)
                    break
                found += 1
        if missing is None:
            break
        if found > present:
            present = found
            deadline = time.monotonic() + ARGS.file_wait
        time.sleep(0.05)
    if missing is not None:
        return False, "missing input " + missing
    if not os.path.isfile(imu_file):
        return False, "missing input " + imu_file
    previous = None
    with open(imu_file, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.strip().split(",")
            if len(fields) != 7:
                return False, "imu0.csv line %d has %d fields" % (number, len(fields))
            try:
                values = [float(v) for v in fields]
            except ValueError:
                return False, "imu0.csv line %d is not numeric" % number
            if previous is not None and values[0] <= previous:
                return False, "imu0.csv line %d: time does not increase" % number
            previous = values[0]
    if previous is None:
        return False, "imu0.csv is empty"
    return True, ""


def write_app_map(folder, points):
    """A point cloud and a trajectory of `points` samples, as the application reads them."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "pointcloud.pcd"), "w") as f:
        f.write("# .PCD v0.7\nVERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\n"
                "WIDTH %d\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS %d\nDATA ascii\n" % (points, points))
        for i in range(points):
            f.write("%d 0 1 %d\n" % (i, 0xFF0000 + i))
    with open(os.path.join(folder, "trajectory.traj"), "w") as f:
        f.write("t x y z qx qy qz qw\n")
        for i in range(points):
            f.write("%d %d 0 0 0 0 0 1\n" % (i, i))


def write_maps(request):
    """Tiny map files in the VIO folder; answers the final map as the client reads it."""
    folder = os.path.join(ARGS.vio_folder, "opti_map_1")
    if request.get("do_calibration") or not ARGS.app_maps:
        os.makedirs(folder, exist_ok=True)
    if request.get("do_calibration"):
        with open(os.path.join(folder, CALIBRATION_NAME), "w") as f:
            f.write("cam0:\n  T_cam_imu: [1, 0, 0, 0]\n  flight: %s\n" % request.get("flight_uuid", ""))
    if ARGS.app_maps:
        write_app_map(ARGS.vio_folder, 3)
        return {"traj": "trajectory.traj", "pc": "pointcloud.pcd"}
    with open(os.path.join(folder, "trajectory.csv"), "w") as f:
        f.write("0,0,0,0\n1,1,0,0\n")
    with open(os.path.join(folder, "pointcloud.ply"), "w") as f:
        f.write("ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                "property float z\nend_header\n0 0 0\n")
    return {"traj": "opti_map_1/trajectory.csv", "pc": "opti_map_1/pointcloud.ply", "map": "opti_map_1"}


async def play(ws, request):
    if ARGS.scenario == "early-error":
        await ws.send(envelope("ProcessingError", {"type": 5, "message": "Back end stopped"}))
        return
    loop = asyncio.get_running_loop()
    ok, reason = await loop.run_in_executor(None, check_inputs, request)
    veldrapeer.record({"event": "inputs", "ok": ok, "reason": reason})
    if not ok:
        await ws.send(envelope("ProcessingError", {"type": 2, "message": reason}))
        return

    async def send(text):
        await ws.send(text)
        await asyncio.sleep(ARGS.step_delay)

    if ARGS.app_maps:
        for i in (1, 2):
            write_app_map(os.path.join(ARGS.vio_folder, "tracking_map_%d" % i), 2)
        sub_maps = [{"traj": "tracking_map_%d/trajectory.traj" % i, "pc": "tracking_map_%d/pointcloud.pcd" % i,
                     "map": "tracking_map_%d" % i} for i in (1, 2)]
    else:
        sub_maps = [{"traj": "tracking_map_%d/trajectory.csv" % i, "pc": "tracking_map_%d/pointcloud.ply" % i,
                     "map": "tracking_map_%d" % i} for i in (1, 2)]
    await send(envelope("StartedTracking"))
    await send(envelope("TrackingFailure", {"failure_no": 1, "time": 3.5}))
    await send(envelope("TrackingComplete", {"tracking_map_no": 1, "tracking_sub_maps": sub_maps}))
    await send(envelope("StartedOpti"))
    scenario = ARGS.scenario
    if scenario == "processing-error":
        await send(envelope("ProcessingError", {"type": 4, "message": "Optimization diverged"}))
        return
    if scenario == "malformed":
        await send("{\"version\": \"1.0.0\", \"cmd\": ")
        return
    if scenario == "wrong-version":
        await send(envelope("OptiUpdate", sub_maps[0], version="1.0"))
        return
    if scenario == "drop":
        ws.transport.abort()
        return
    if scenario == "slow":
        await asyncio.sleep(ARGS.slow_seconds)
    final_map = write_maps(request)
    await send(envelope("OptiUpdate", final_map))
    await send(envelope("SingleFlightMappingResults", {"quality": 0.87, "final_map": final_map}))


async def handler(ws, path=None):
    tasks = []
    try:
        async for text in ws:
            if not isinstance(text, str):
                continue
            try:
                parsed = json.loads(text)
            except ValueError:
                veldrapeer.record({"event": "not-json", "text": text})
                continue
            canonical = json.dumps(parsed, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
            veldrapeer.record({"event": "message", "text": text, "parsed": parsed, "canonical": canonical})
            cmd = parsed.get("cmd") if isinstance(parsed, dict) else None
            if cmd == "GetVersions":
                await ws.send(envelope("SendVersions", {"mapcom_version": ARGS.protocol_version,
                                                        "engine_version": "1.0.3",
                                                        "backend_runtime": "python-test-backend"}))
            elif cmd == "SingleFlightMapping":
                tasks.append(asyncio.ensure_future(play(ws, parsed.get("args", {}))))
    except websockets.ConnectionClosed:
        pass
    finally:
        for task in tasks:
            task.cancel()
        veldrapeer.record({"event": "closed", "code": ws.close_code})


async def main():
    servers = [await websockets.serve(handler, "127.0.0.1", ARGS.port, ping_interval=None)]
    port = servers[0].sockets[0].getsockname()[1]
    if socket.has_ipv6:
        try:
            servers.append(await websockets.serve(handler, "::1", port, ping_interval=None))
        except OSError:
            pass  # no IPv6 loopback here
    veldrapeer.announce(port)
    await asyncio.Future()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
