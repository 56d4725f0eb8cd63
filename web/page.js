// The page around the viewer: it fetches Freedoom's first level, writes WAD
// files into the module's file system, and offers the level list, the file
// picker, drag and drop, fullscreen and screenshots. The viewer's own code
// (qax.js) calls Module.qax_page to paint, resize and title the frame.
"use strict";

const MAX_FILES = 64;  // the WAD set's slots
const DEFAULT_WAD = "freedoom1.wad";

const page = {
  canvas: null,
  context: null,
  image: null,          // ImageData over the module's frame, remade when it moves
  image_pointer: 0,
  image_buffer: null,
  requests: [],         // calls into the viewer, made between two passes
  files: [],            // paths of the loaded set, in list order
  generation: 0,        // keeps the paths of one set apart from the next
  started_at: performance.now(),
  stats: { fetch_ms: 0, first_frame_ms: 0, frames: 0 },
  running: false,
  last_report: "",      // the viewer's last line on standard error
};

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A walk chosen with the picker, played on the files shown.
async function play_walk(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  Module.FS.mkdirTree("/walks");
  const path = "/walks/" + file.name.replace(/[^A-Za-z0-9._-]/g, "_").replace(/^\.+/, "_");
  Module.FS.writeFile(path, bytes);
  const [ok, reason] = await request(() => [Module.ccall("qax_play_walk", "number", ["string", "number"], [path, 0]),
                                            Module.UTF8ToString(Module._qax_reason())]);
  Module.FS.unlink(path);
  show_error(ok ? "" : "Could not play " + file.name + ": " + reason);
}

// The canvas as it is painted, into a WebM of the browser's own encoder:
// each frame drawn on a canvas of the video's own at the shape the page
// shows it (320x200 and 640x400 at 4:3), pixels kept sharp.
const video = { recorder: null, chunks: [], canvas: null, context: null, started: 0 };

// As tall as 720 rows allows by a whole factor: 320x200 becomes 960x720.
function video_size(width, height) {
  const tall = (width === 320 && height === 200) || (width === 640 && height === 400);
  const shown_height = tall ? width * 3 / 4 : height;
  const k = Math.max(1, Math.floor(720 / shown_height));
  return [width * k, shown_height * k];
}

function paint_video_frame() {
  video.context.drawImage(page.canvas, 0, 0, video.canvas.width, video.canvas.height);
}

// The browser's recorder leaves the duration out of the file's Info, so
// players show none and cannot seek: the time recorded is written in, in
// the file's timecode scale (milliseconds unless it says otherwise).
function with_duration(bytes, ms) {
  // An EBML number: its length from the first byte's leading zeros, and
  // its value without the length marker.
  const number = i => {
    let length = 1;
    while (length < 8 && !(bytes[i] & (0x80 >> (length - 1)))) length++;
    let value = bytes[i] & (0xff >> length);
    for (let k = 1; k < length; k++) value = value * 256 + bytes[i + k];
    return { length, value, unknown: value === 2 ** (7 * length) - 1 };
  };
  const element = i => {
    const id = number(i);
    const size = number(i + id.length);
    let idv = 0;
    for (let k = 0; k < id.length; k++) idv = idv * 256 + bytes[i + k];
    const data = i + id.length + size.length;
    return { id: idv, data, end: size.unknown ? bytes.length : data + size.value, size };
  };
  const header = element(0);
  const segment = element(header.end);
  if (header.id !== 0x1a45dfa3 || segment.id !== 0x18538067) return bytes;
  for (let i = segment.data; i < segment.end;) {
    const e = element(i);
    if (e.id !== 0x1549a966) {
      if (e.size.unknown) return bytes;
      i = e.end;
      continue;
    }
    let scale = 1000000;
    for (let j = e.data; j < e.end;) {
      const f = element(j);
      if (f.id === 0x4489) return bytes;  // it has one
      if (f.id === 0x2ad7b1) {
        scale = 0;
        for (let k = f.data; k < f.end; k++) scale = scale * 256 + bytes[k];
      }
      j = f.end;
    }
    const duration = new Uint8Array(11);
    duration.set([0x44, 0x89, 0x88]);
    new DataView(duration.buffer).setFloat64(3, ms * 1000000 / scale);
    // The Info again with the Duration after its own elements, its size
    // written in eight bytes.
    const payload = e.end - e.data + duration.length;
    const info = new Uint8Array(4 + 8 + payload);
    info.set(bytes.subarray(i, i + 4));
    info[4] = 0x01;
    for (let k = 0, v = payload; k < 7; k++, v = Math.floor(v / 256)) info[11 - k] = v % 256;
    info.set(bytes.subarray(e.data, e.end), 12);
    info.set(duration, 12 + e.end - e.data);
    const out = new Uint8Array(bytes.length - (e.end - i) + info.length);
    out.set(bytes.subarray(0, i));
    out.set(info, i);
    out.set(bytes.subarray(e.end), i + info.length);
    // A segment of known size grows by as much (its size is rewritten in
    // the bytes it has).
    if (!segment.size.unknown) {
      const at = header.end + 4, length = segment.size.length;
      let v = segment.size.value + info.length - (e.end - i);
      if (v >= 2 ** (7 * length) - 1) return bytes;
      for (let k = length - 1; k >= 0; k--, v = Math.floor(v / 256)) out[at + k] = v % 256;
      out[at] |= 0x80 >> (length - 1);
    }
    return out;
  }
  return bytes;
}

function toggle_video() {
  const button = document.getElementById("record-video");
  if (video.recorder) {
    video.recorder.stop();
    return;
  }
  const type = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"].find(t => MediaRecorder.isTypeSupported(t));
  if (!type) {
    show_error("This browser cannot record a video of the canvas.");
    return;
  }
  video.chunks = [];
  video.canvas = document.createElement("canvas");
  [video.canvas.width, video.canvas.height] = video_size(page.canvas.width, page.canvas.height);
  video.context = video.canvas.getContext("2d", { alpha: false });
  video.context.imageSmoothingEnabled = false;
  paint_video_frame();
  video.recorder = new MediaRecorder(video.canvas.captureStream(60), { mimeType: type });
  video.recorder.ondataavailable = e => { if (e.data.size) video.chunks.push(e.data); };
  video.recorder.onstart = () => { video.started = performance.now(); };
  video.recorder.onstop = async () => {
    const ms = performance.now() - video.started;
    const level = Module.UTF8ToString(Module._qax_level()).replace(/[^A-Za-z0-9_-]/g, "_") || "level";
    const chunks = video.chunks;
    video.recorder = null;
    button.textContent = "Record video";
    const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer());
    download(new Blob([with_duration(bytes, ms)], { type: "video/webm" }), `qax-${level}-video.webm`);
  };
  video.recorder.start(250);
  button.textContent = "Stop video";
}

function show_error(text) { document.getElementById("error").textContent = text; }
function show_status(text) { document.getElementById("status").textContent = text; }

// Runs fn at the end of the viewer's current pass, where a call into it is
// safe (the step mode may be waiting inside a frame); the promise gives
// fn's result.
function request(fn) {
  return new Promise((resolve, reject) => {
    page.requests.push(() => {
      try { resolve(fn()); } catch (e) { reject(e); }
    });
  });
}

function fill_levels() {
  const select = document.getElementById("levels");
  // One level a line: its marker, and its name after a tab when it has one.
  const levels = Module.UTF8ToString(Module._qax_levels()).split("\n").filter(n => n).map(l => l.split("\t"));
  const names = levels.map(([marker]) => marker);
  select.replaceChildren(...levels.map(([marker, title]) => new Option(title ? `${marker}: ${title}` : marker, marker)));
  const current = Module.UTF8ToString(Module._qax_level()) || names[0] || "";
  select.value = current;
}

// A file's name as a path of the module's file system: nothing in it can
// lead out of /wads or split the ';'-separated list.
function file_path(index, name) {
  const safe = name.replace(/[^A-Za-z0-9._-]/g, "_").replace(/^\.+/, "_");
  return `/wads/${page.generation}-${index}-${safe}`;
}

function remove_files(paths) {
  for (const p of paths) {
    if (page.files.includes(p)) continue;
    try { Module.FS.unlink(p); } catch (e) { /* already gone */ }
  }
}

// Opens a set of files: in the running viewer, or, once the viewer has
// ended, in a fresh one. The newest choice wins: a set still being read
// when another is chosen is dropped.
async function open_files(file_list) {
  const files = Array.from(file_list);
  if (files.length === 0) return;
  if (files.length > MAX_FILES) {
    show_error(`At most ${MAX_FILES} WAD files at once (${files.length} given).`);
    return;
  }
  const generation = ++page.generation;
  const paths = [];
  const superseded = () => {
    if (generation === page.generation) return false;
    remove_files(paths);
    return true;
  };
  show_status("Reading " + files.map(f => f.name).join(", ") + "…");
  for (const [i, f] of files.entries()) {
    const path = file_path(i, f.name);
    const bytes = new Uint8Array(await f.arrayBuffer());
    if (superseded()) return;
    Module.FS.writeFile(path, bytes);
    paths.push(path);
  }
  let ok, reason;
  if (page.running) {
    [ok, reason] = await request(() => [Module.ccall("qax_open_files", "number", ["string"], [paths.join(";")]),
                                        Module.UTF8ToString(Module._qax_reason())]);
    if (superseded()) return;
  } else {
    ok = Module.ccall("qax_restart", "number", ["string"], [paths.join(";")]);
    reason = Module.UTF8ToString(Module._qax_last_error());
    if (ok) page.running = true;
  }
  if (ok) {
    const old = page.files;
    page.files = paths;
    remove_files(old);
    show_error("");
    fill_levels();
  } else {
    remove_files(paths);
    show_error("Could not load " + files.map(f => f.name).join(", ") + ": " + reason);
    if (!page.running) show_status("The viewer has ended. Choose WAD files to start it again.");
  }
}

// P prints where the viewer stands; the page shows it, with a link that
// opens the same view.
function show_view(text) {
  const view = /^--view (\S+)/.exec(text);
  if (!view) return false;
  const query = new URLSearchParams();
  const level = Module.UTF8ToString(Module._qax_level());
  if (level) query.set("level", level);
  query.set("view", view[1]);
  const size = / --size (\d+x\d+)$/.exec(text);
  if (size) query.set("size", size[1]);
  const link = document.getElementById("view-link");
  link.href = location.pathname + "?" + query.toString().replace(/%2C/g, ",");
  document.getElementById("view-text").textContent = text;
  document.getElementById("view").hidden = false;
  return true;
}

// The view's link, copied whole (the address of this page with the view).
async function copy_view_link() {
  const note = document.getElementById("copy-note");
  try {
    await navigator.clipboard.writeText(document.getElementById("view-link").href);
    note.textContent = "copied";
  } catch (e) {
    note.textContent = "could not copy (" + e.message + "): use the link";
  }
}

// I says what is under the crosshair (or the pointer) on standard error,
// one line and the sectors' lines indented below it; the page shows them.
function show_pick(text) {
  const element = document.getElementById("pick");
  if (text.startsWith("qax: pick ")) {
    element.textContent = text.slice("qax: ".length);
    page.pick_lines = true;
  } else if (page.pick_lines && text.startsWith("  ")) {
    element.textContent += "\n" + text;
  } else {
    page.pick_lines = false;
    return false;
  }
  element.hidden = false;
  return true;
}

var Module = {
  print: text => { if (!show_view(text)) console.log(text); },
  // The viewer's reports on standard error (a failed load among them) are
  // shown on the page; they are not the page's errors.
  printErr: text => {
    if (show_pick(text)) return;
    page.last_report = text;
    console.warn(text);
  },
  qax_page: {
    present(pointer, width, height) {
      const heap = Module.HEAPU8;
      if (!page.image || page.image.width !== width || page.image.height !== height ||
          page.image_pointer !== pointer || page.image_buffer !== heap.buffer) {
        page.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
        page.image_pointer = pointer;
        page.image_buffer = heap.buffer;
      }
      page.context.putImageData(page.image, 0, 0);
      if (video.recorder) paint_video_frame();
      if (page.stats.frames++ === 0) {
        page.stats.first_frame_ms = performance.now() - page.started_at;
        show_status(document.title);
      }
    },
    // --size native: the canvas fills the stage and the frame follows it.
    set_native(on) {
      page.canvas.classList.toggle("native", on !== 0);
    },
    set_size(width, height) {
      page.canvas.width = width;
      page.canvas.height = height;
      // 320x200 and 640x400 have tall pixels, shown at 4:3; every other
      // size has square ones.
      const tall = (width === 320 && height === 200) || (width === 640 && height === 400);
      page.canvas.style.aspectRatio = tall ? "4 / 3" : `${width} / ${height}`;
      page.image = null;
    },
    set_title(title) {
      document.title = title;
      document.getElementById("record-walk").textContent = / - recording /.test(title) ? "Stop walk" : "Record walk";
      if (page.stats.frames) show_status(title);
      // ] and [ change the level from the keyboard: the list follows.
      const level = Module.UTF8ToString(Module._qax_level());
      const select = document.getElementById("levels");
      if (level && select.value !== level) select.value = level;
    },
    download_frame(name, pixels, width, height, stride, palette) {
      const heap = Module.HEAPU8;
      const shot = document.createElement("canvas");
      shot.width = width;
      shot.height = height;
      const image = new ImageData(width, height);
      for (let i = 0; i < width * height; i++) {
        const c = heap[pixels + Math.floor(i / width) * stride + i % width] * 3;
        image.data[4 * i] = heap[palette + c];
        image.data[4 * i + 1] = heap[palette + c + 1];
        image.data[4 * i + 2] = heap[palette + c + 2];
        image.data[4 * i + 3] = 255;
      }
      shot.getContext("2d").putImageData(image, 0, 0);
      shot.toBlob(blob => download(blob, name), "image/png");
      return 1;
    },
    // A walk just recorded: downloaded, and gone from the module's files.
    download_file(file) {
      const bytes = Module.FS.readFile(file);
      Module.FS.unlink(file);
      download(new Blob([bytes], { type: "text/plain" }), file.replace(/^.*\//, ""));
    },
    run_requests() {
      for (const r of page.requests.splice(0)) r();
    },
    ended(status) {
      page.running = false;
      show_status(status === 0 ? "The viewer ended (Escape). Choose WAD files to start it again."
                               : "The viewer ended with status " + status + ". Choose WAD files to start it again.");
      const reason = Module.UTF8ToString(Module._qax_last_error());
      if (status !== 0) show_error(reason ? "init failed: " + reason : page.last_report || "");
    },
  },
  onRuntimeInitialized() { start(); },
};

// Options in the page's address, as the desktop takes them:
// ?level=E1M1&view=3200,1904,90&size=640x400, ?level=MAP26&goto=line+179:back:lower,
// &skill=3, &multiplayer
function address_options() {
  const query = new URLSearchParams(location.search);
  const args = [];
  for (const name of ["level", "view", "goto", "size", "skill"]) {
    // Given empty, an option is refused by the viewer, not left out.
    if (query.has(name)) args.push("--" + name, query.get(name));
  }
  if (query.has("multiplayer")) args.push("--multiplayer");
  return args;
}

async function start() {
  page.canvas = document.getElementById("screen");
  page.context = page.canvas.getContext("2d", { alpha: false });
  Module.FS.mkdir("/wads");
  show_status("Loading " + DEFAULT_WAD + "…");
  let data;
  try {
    const response = await fetch(DEFAULT_WAD);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    data = new Uint8Array(await response.arrayBuffer());
  } catch (e) {
    show_error(`Could not fetch ${DEFAULT_WAD}: ${e.message}. Choose WAD files above.`);
    return;
  }
  page.stats.fetch_ms = performance.now() - page.started_at;
  const path = file_path(0, DEFAULT_WAD);
  Module.FS.writeFile(path, data);
  page.files = [path];
  page.running = true;
  Module.callMain(["--wad", path, ...address_options()]);
  if (page.running) fill_levels();
}

window.addEventListener("DOMContentLoaded", () => {
  const files = document.getElementById("files");
  files.addEventListener("change", () => {
    open_files(files.files).finally(() => { files.value = ""; files.blur(); });
  });
  const levels = document.getElementById("levels");
  levels.addEventListener("change", () => {
    const name = levels.value;
    levels.blur();
    request(() => Module.ccall("qax_load_level", null, ["string"], [name]));
  });
  document.getElementById("fullscreen").addEventListener("click", e => {
    e.target.blur();
    document.getElementById("stage").requestFullscreen().catch(() => {});
  });
  document.getElementById("screenshot").addEventListener("click", e => {
    e.target.blur();
    request(() => Module._qax_screenshot());
  });
  document.getElementById("record-walk").addEventListener("click", e => {
    e.target.blur();
    request(() => Module._qax_toggle_recording());
  });
  const walk_file = document.getElementById("walk-file");
  walk_file.addEventListener("change", () => {
    if (walk_file.files.length) play_walk(walk_file.files[0]).finally(() => { walk_file.value = ""; walk_file.blur(); });
  });
  document.getElementById("record-video").addEventListener("click", e => {
    e.target.blur();
    toggle_video();
  });
  document.getElementById("copy-view").addEventListener("click", e => {
    e.target.blur();
    copy_view_link();
  });
  // Drag and drop anywhere on the page.
  document.addEventListener("dragover", e => { e.preventDefault(); document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", e => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    open_files(e.dataTransfer.files);
  });
});

// For the page's tests and for anyone curious: load figures, and the time
// of count passes made back to back.
window.qax_stats = page.stats;
window.qax_time_passes = count => request(() => Module._qax_time_passes(count));
window.qax_time_renders = count => request(() => Module._qax_time_renders(count));
window.qax_view = () => request(() => Module.UTF8ToString(Module._qax_view()));
