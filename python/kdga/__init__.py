"""kdga: cameras of any GenICam GenTL producer, their features, and frames as numpy arrays.

Opening a camera
    kdga.devices() lists every device of every producer found: the producer given, else the
    .cti files on GENICAM_GENTL64_PATH, else those in the installed producer folder, else the
    bundled simulated camera (kdga.producers() says which). kdga.open_camera(device,
    producer=...) opens one by ID, serial number or user-defined name (without one, the first
    that no camera of this process has open). Use the camera in `with`, or close() it; a
    closed camera and its features raise kdga.Error("the camera is closed").

Features
    cam.features is the camera's own map (cam.system_features, interface_features,
    device_features and stream_features are the other modules'): cam.features.Width or
    cam.features["Width"]; dir() and tab completion list the names. feature.value reads and
    writes by kind: int, float, bool, str, and an enumeration by entry name or entry integer
    value. A value of the wrong type raises TypeError, OverflowError or ValueError naming the
    feature, its kind and what it takes; a refusal by the device raises kdga.Error. Strings
    are str (UTF-8 on the device; no NUL). feature.min / max / inc, entries, execute(),
    set_callback(f), and the texts display_name, description, tooltip, unit and visibility.
    cam.save_settings(path) / load_settings(path) write and apply name<TAB>value files and
    return a kdga.SettingsReport.

Frames
    for frame in cam.frames(count, timeout=1.0, buffers=4): ... starts an acquisition when
    none runs and gives each frame's buffer back when the loop moves on. frame.array is a
    read-only numpy array of the pixel values as measured (a view of the buffer for unpacked
    formats: it keeps that buffer from the producer while it lives; array.copy() keeps the
    image without the buffer). frame.parts, frame.chunks, frame.convert("RGB8"), frame.bytes.
    cam.start(buffers), cam.take(timeout) and cam.stop() are the loop by hand;
    cam.statistics counts delivered, incomplete and lost frames and the frame rate.

Waiting
    Timeouts are seconds; None or float("inf") waits until a frame comes; a negative or NaN
    timeout is a ValueError. take() returns None when no frame came, frames() raises
    kdga.Timeout. Every wait ends within a fraction of a second on Ctrl-C
    (KeyboardInterrupt; the camera stays usable) and on stop() or close() from another
    thread. When every buffer is held by live frames or arrays, a wait raises kdga.Error
    saying so: at once when no other thread could release one, else when it ends.

Who holds an acquisition
    It runs while any frames() loop or an explicit start() holds it: a loop joins a running
    acquisition or starts one, and the acquisition stops when the last holder lets go (the
    loop ends, or stop() after start()). stop() stops it for everyone: waiting take() calls
    raise kdga.Error, frames() loops end.

Threads
    Waits and conversions release the GIL; features can be used from any thread. close()
    while another thread waits, or while arrays still view buffers, closes the camera once
    they are done.
"""
from ._kdga import (
    Camera,
    Device,
    Error,
    Feature,
    FeatureMap,
    Frame,
    FrameStream,
    Part,
    SettingsIssue,
    SettingsReport,
    Statistics,
    Timeout,
    __version__,
    devices,
    open_camera,
    producers,
)

__all__ = [
    "Camera",
    "Device",
    "Error",
    "Feature",
    "FeatureMap",
    "Frame",
    "FrameStream",
    "Part",
    "SettingsIssue",
    "SettingsReport",
    "Statistics",
    "Timeout",
    "devices",
    "open_camera",
    "producers",
]
