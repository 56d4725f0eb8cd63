// The browser build's page in Debian's chromium: the frame it paints is the
// frame qax-render renders, the keys move the viewer and step through a
// frame, a file that is not a WAD is refused on the page without breaking
// it, screenshots download the frame, and the console stays clean.
//
// Environment: QAX_WEB_SITE (the site folder), QAX_RENDER (qax-render),
// QAX_FREEDOOM_DIR, and optionally QAX_CHROMIUM (else chromium on PATH).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const site = process.env.QAX_WEB_SITE;
const render = process.env.QAX_RENDER;
// Writes fixture levels as files (build/tests/write_fixture).
const write_fixture = process.env.QAX_WRITE_FIXTURE || path.join(path.dirname(render || "."), "tests", "write_fixture");
const doom = process.env.QAX_FREEDOOM_DIR || "/usr/share/games/doom";
assert.ok(site && fs.existsSync(path.join(site, "qax.wasm")), "QAX_WEB_SITE must name the built site");
assert.ok(render && fs.existsSync(render), "QAX_RENDER must name qax-render");

function find_chromium() {
  if (process.env.QAX_CHROMIUM) return process.env.QAX_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH (set QAX_CHROMIUM)");
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "qax-web-test-"));
const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads);
const STATIC_VIEW = "3200,1904,90";  // E1M1: nothing moves in sight

// The site at /, the test's own files at /work/.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png" };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://localhost");
  let file;
  if (url.pathname.startsWith("/work/")) file = path.join(work, path.normalize(url.pathname.slice(6)).replace(/^(\.\.[/\\])+/, ""));
  else file = path.join(site, path.normalize(url.pathname === "/" ? "index.html" : url.pathname).replace(/^(\.\.[/\\])+/, ""));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    res.end(data);
  });
});

let browser, base;
const console_errors = [];

async function open_page(query) {
  const page = await browser.newPage();
  page.on("console", m => { if (m.type() === "error") console_errors.push(m.text()); });
  page.on("pageerror", e => console_errors.push("page error: " + e.message));
  await page.setViewport({ width: 1000, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.goto(base + query);
  await page.waitForFunction(() => window.qax_stats && window.qax_stats.frames > 3, { timeout: 60000 });
  await page.focus("#screen");
  return page;
}

// FNV-1a over the canvas's pixels, to tell frames apart.
const canvas_hash = page => page.evaluate(() => {
  const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let h = 0x811c9dc5;
  for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619) >>> 0;
  return h.toString(16);
});

// The canvas against a PNG served at url, colour for colour.
const compare_with_png = (page, url) => page.evaluate(async url => {
  const img = new Image();
  img.src = url;
  await img.decode();
  const c = document.getElementById("screen");
  if (img.width !== c.width || img.height !== c.height)
    return { size: `${img.width}x${img.height} against ${c.width}x${c.height}` };
  const o = document.createElement("canvas");
  o.width = img.width;
  o.height = img.height;
  const octx = o.getContext("2d");
  octx.drawImage(img, 0, 0);
  const want = octx.getImageData(0, 0, o.width, o.height).data;
  const got = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let differ = 0, first = -1;
  for (let i = 0; i < want.length; i += 4) {
    if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
      if (first < 0) first = i / 4;
      differ++;
    }
  }
  return { differ, first, pixels: want.length / 4 };
}, url);

const frames = page => page.evaluate(() => window.qax_stats.frames);
// Waits until the page has shown n more frames.
const more_frames = async (page, n) =>
  page.waitForFunction((from, n) => window.qax_stats.frames > from + n, {}, await frames(page), n);
const sleep = ms => new Promise(r => setTimeout(r, ms));
const view = page => page.evaluate(() => window.qax_view());

// Waits until no frame has been shown for quiet ms: the viewer waits for S.
async function until_still(page, quiet = 300) {
  let n = await frames(page);
  for (let i = 0; i < 50; i++) {
    await sleep(quiet);
    const m = await frames(page);
    if (m === n) return m;
    n = m;
  }
  throw new Error("the frames never stopped");
}

before(async () => {
  await new Promise(r => server.listen(0, "127.0.0.1", r));
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${path.join(work, "profile")}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // chromium will not start as root without it
  browser = await puppeteer.launch({ executablePath: find_chromium(), headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test("the first frame is qax-render's frame of the same view, colour for colour", async () => {
  execFileSync(render, ["--wad", path.join(doom, "freedoom1.wad"), "--level", "E1M1", "--view", STATIC_VIEW,
                        "--no-fps", "--rgb", "--out", path.join(work, "e1m1.png")], { cwd: work });
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  // The counter is not in qax-render's frame: F hides it. O turns off the
  // messages on the screen, such as the screenshot's name below.
  await page.keyboard.press("KeyF");
  await page.keyboard.press("KeyO");
  await more_frames(page, 2);
  const r = await compare_with_png(page, "/work/e1m1.png");
  assert.equal(r.size, undefined, r.size);
  assert.equal(r.differ, 0, `${r.differ} of ${r.pixels} pixels differ, the first at ${r.first}`);

  // The screenshot button downloads the same frame as PNG.
  await page.click("#screenshot");
  const shot = path.join(downloads, "qax-E1M1-0000.png");
  for (let i = 0; i < 100 && !fs.existsSync(shot); i++) await sleep(100);
  assert.ok(fs.existsSync(shot), "the screenshot was downloaded as qax-E1M1-0000.png");
  fs.copyFileSync(shot, path.join(work, "shot.png"));
  const s = await compare_with_png(page, "/work/shot.png");
  assert.equal(s.differ, 0, `the screenshot differs from the frame in ${s.differ} pixels`);
  await page.close();
});

test("Tab then S steps through a frame; holding Up moves the viewer", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  const full = await canvas_hash(page);
  await page.keyboard.down("Tab");
  const waiting = await until_still(page);
  // Before the first thing nothing is drawn yet: the frame is still all
  // colour 255, as Tab cleared it.
  const colours = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const d = new Uint32Array(c.getContext("2d").getImageData(0, 0, c.width, c.height).data.buffer);
    return new Set(d).size;
  });
  assert.equal(colours, 1, "the first step shows the cleared frame");
  const first = await canvas_hash(page);
  assert.notEqual(first, full);
  await sleep(300);
  assert.equal(await frames(page), waiting, "without S the frame stays where it is");
  await page.keyboard.press("KeyS");
  const after_s = await until_still(page);
  assert.equal(after_s, waiting + 1, "one S, one step");
  assert.notEqual(await canvas_hash(page), first, "the step drew more of the frame");

  // Let go of Tab and step to the end of the frame: the frames flow again.
  await page.keyboard.up("Tab");
  let flowing = false;
  for (let i = 0; i < 400 && !flowing; i++) {
    await page.keyboard.press("KeyS");
    const n = await frames(page);
    await sleep(60);
    flowing = (await frames(page)) > n + 1;
  }
  assert.ok(flowing, "after the last step the viewer goes on");

  const start = await view(page);
  await page.keyboard.down("ArrowUp");
  await sleep(500);
  await page.keyboard.up("ArrowUp");
  const moved = await view(page);
  const y = v => Number(/^--view [^,]+,([^,]+),/.exec(v)[1]);
  assert.ok(y(moved) > y(start) + 16, `facing north, Up goes north: ${start} then ${moved}`);
  assert.notEqual(await canvas_hash(page), full, "and the frame shows it");
  await page.close();
});

test("a click captures the mouse, which turns the view, M lets it go, F2, fullscreen and ] work", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  await page.mouse.click(500, 400);
  await page.waitForFunction(() => document.pointerLockElement?.id === "screen");
  await page.mouse.move(540, 400, { steps: 4 });
  await sleep(300);
  // 40 pixels to the right, 32 angle units each: 7.03 degrees clockwise.
  assert.match(await view(page), /^--view 3200,1904,82\.96875,/);
  await page.keyboard.press("KeyM");
  await page.waitForFunction(() => document.pointerLockElement === null);
  await page.mouse.move(600, 400, { steps: 4 });
  await sleep(300);
  assert.match(await view(page), /^--view 3200,1904,82\.96875,/, "a free mouse turns nothing");
  // F2: the next frame size, on a canvas of that size.
  await page.keyboard.press("F2");
  await page.waitForFunction(() => document.getElementById("screen").width === 640);
  assert.equal(await page.$eval("#screen", c => `${c.width}x${c.height}`), "640x400");
  // The button and Alt+Enter (held as a person holds it) go fullscreen
  // and back.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? "");
  const alt_enter = async () => {
    await page.keyboard.down("AltLeft");
    await page.keyboard.down("Enter");
    await sleep(100);
    await page.keyboard.up("Enter");
    await page.keyboard.up("AltLeft");
    await sleep(300);
  };
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage");
  await alt_enter();
  assert.equal(await fullscreen(), "", "Alt+Enter leaves fullscreen");
  await alt_enter();
  assert.equal(await fullscreen(), "stage", "and enters it again");
  await alt_enter();
  // ] goes to the next level, and the page's list follows.
  await page.keyboard.press("BracketRight");
  await page.waitForFunction(() => document.getElementById("levels").value === "E1M2", { timeout: 30000 });
  assert.match(await page.title(), /^QAX - E1M2 - /);
  // Choosing from the list loads that level.
  await page.select("#levels", "E1M4");
  await page.waitForFunction(() => document.title.startsWith("QAX - E1M4 - "), { timeout: 30000 });
  await page.close();
});

test("a file that is not a WAD is refused on the page, and freedoom2 MAP01 loads after it", async () => {
  const notes = path.join(work, "notes.wad");
  fs.writeFileSync(notes, "these are notes about a level, not a WAD file\n");
  // What error.log is given for it: qax-render prints the same message.
  let expected = "";
  try {
    execFileSync(render, ["--wad", notes, "--info"], { stdio: "pipe", cwd: work });
  } catch (e) {
    expected = e.stderr.toString().trim().replace(/^qax-render: /, "");
  }
  assert.ok(expected, "qax-render refuses the file too");

  const page = await open_page("");
  const input = await page.$("#files");
  await input.uploadFile(notes);
  await page.waitForFunction(() => document.getElementById("error").textContent !== "", { timeout: 30000 });
  const error = await page.$eval("#error", e => e.textContent);
  assert.ok(error.startsWith("Could not load notes.wad: "), error);
  // The same message, but for where each keeps the file.
  const same_path = t => t.replace(/'[^']*notes\.wad'/g, "'notes.wad'");
  assert.ok(same_path(error).includes(same_path(expected)), `${error} holds ${expected}`);
  const before = await frames(page);
  await sleep(300);
  assert.ok((await frames(page)) > before + 3, "the viewer goes on with the level it had");

  // A drop on the page takes files the same way; more than 64 are refused.
  const dropped = await page.evaluate(async () => {
    const drop = files => {
      const transfer = new DataTransfer();
      for (const f of files) transfer.items.add(f);
      document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    };
    const error = () => document.getElementById("error").textContent;
    const changed = async old => { for (let i = 0; i < 100 && error() === old; i++) await new Promise(r => setTimeout(r, 50)); return error(); };
    const too_many_files = Array.from({ length: 65 }, (_, i) => new File(["x"], `f${i}.wad`));
    let old = error();
    drop(too_many_files);
    const too_many = await changed(old);
    old = too_many;
    drop([new File(["PWAD but not really"], "dropped.wad")]);
    return [too_many, await changed(old)];
  });
  assert.equal(dropped[0], "At most 64 WAD files at once (65 given).");
  assert.ok(dropped[1].startsWith("Could not load dropped.wad: "), dropped[1]);
  assert.equal(await page.$eval("#levels", s => s.value), "E1M1");

  await input.uploadFile(path.join(doom, "freedoom2.wad"));
  await page.waitForFunction(() => document.getElementById("levels").options.length === 32, { timeout: 60000 });
  assert.equal(await page.$eval("#error", e => e.textContent), "", "the error is gone");
  assert.equal(await page.$eval("#levels", s => s.value), "MAP01");
  const names = await page.$$eval("#levels option", o => o.map(x => x.value));
  assert.deepEqual(names, Array.from({ length: 32 }, (_, i) => "MAP" + String(i + 1).padStart(2, "0")));
  await page.waitForFunction(() => document.title.includes("freedoom2.wad"));

  // MAP01 from its player start, where qax-render finds it.
  const info = JSON.parse(execFileSync(render, ["--wad", path.join(doom, "freedoom2.wad"), "--level", "MAP01",
                                                "--info"], { cwd: work }).toString());
  const start = await view(page);
  const [x, yv] = /^--view ([^,]+),([^,]+),/.exec(start).slice(1).map(Number);
  assert.deepEqual([x, yv], info.start.slice(0, 2), start);
  const n = await frames(page);
  await sleep(300);
  assert.ok((await frames(page)) > n + 3, "MAP01 is shown frame after frame");
  await page.close();
});

test("my.wad and freedoom2.wad chosen in one pick, the PWAD first, open the PWAD's level over the IWAD", async () => {
  const mine = path.join(work, "my.wad");
  execFileSync(write_fixture, ["pwad", path.join(doom, "freedoom2.wad"), "MAP03", "MAP01", mine]);
  const info = JSON.parse(execFileSync(render, ["--wad", `${path.join(doom, "freedoom2.wad")};${mine}`, "--level", "MAP01",
                                                "--info"], { cwd: work }).toString());
  const page = await open_page("");
  const said = [];
  page.on("console", m => said.push(m.text()));
  const input = await page.$("#files");
  await input.uploadFile(mine, path.join(doom, "freedoom2.wad"));
  await page.waitForFunction(() => /my\.wad/.test(document.title), { timeout: 60000 });
  assert.equal(await page.$eval("#error", e => e.textContent), "");
  // The files came in the pick's order, the PWAD first: the viewer put the
  // base first and said so.
  assert.ok(said.some(t => /^qax: the base WAD '[^']*freedoom2\.wad' \(with PLAYPAL, the palette\) goes first: /.test(t)),
            said.join(" | "));
  // The PWAD is last, where levels are looked for: its one level is listed.
  assert.deepEqual(await page.$$eval("#levels option", o => o.map(x => x.value)), ["MAP01"]);
  const start = await view(page);
  const [x, y] = /^--view ([^,]+),([^,]+),/.exec(start).slice(1).map(Number);
  assert.deepEqual([x, y], info.start.slice(0, 2), start);
  await page.close();
});

test("goto= in the address places the view as qax-render --goto does", async () => {
  execFileSync(render, ["--wad", path.join(doom, "freedoom1.wad"), "--level", "E1M1", "--goto", "line 10",
                        "--frozen", "--no-fps", "--rgb", "--out", path.join(work, "goto.png")], { cwd: work });
  const page = await open_page("?level=E1M1&goto=line+10");
  await page.keyboard.press("KeyT");
  const stood = await view(page);
  execFileSync(render, ["--wad", path.join(doom, "freedoom1.wad"), "--level", "E1M1",
                        "--view", /^--view (\S+)/.exec(stood)[1], "--frozen", "--no-fps", "--rgb",
                        "--out", path.join(work, "stood.png")], { cwd: work });
  assert.ok(fs.readFileSync(path.join(work, "goto.png")).equals(fs.readFileSync(path.join(work, "stood.png"))),
            `the page stands at ${stood}, elsewhere than --goto line 10`);
  await page.close();
});

test("a level whose node tree is a chain a million nodes deep draws as qax-render draws it", async () => {
  const chain = path.join(work, "chain.wad");
  execFileSync(write_fixture, ["deep-chain", "1000000", chain]);
  execFileSync(render, ["--wad", chain, "--no-fps", "--rgb", "--out", path.join(work, "chain.png")], { cwd: work });
  const page = await open_page("");
  const input = await page.$("#files");
  await input.uploadFile(chain);
  await page.waitForFunction(() => document.title.includes("chain.wad"), { timeout: 60000 });
  assert.equal(await page.$eval("#error", e => e.textContent), "");
  // The counter and the load's message are not in qax-render's frame.
  await page.keyboard.press("KeyF");
  await page.keyboard.press("KeyO");
  await more_frames(page, 3);
  const r = await compare_with_png(page, "/work/chain.png");
  assert.equal(r.size, undefined, r.size);
  assert.equal(r.differ, 0, `${r.differ} of ${r.pixels} pixels differ, the first at ${r.first}`);
});

// A PWAD of freedoom1's E1M1 and E1M2 whose UMAPINFO names E1M1: the level
// list and the title show the name, the list's values stay the markers.
function pwad_with_names(file) {
  const wad = fs.readFileSync(path.join(doom, "freedoom1.wad"));
  const count = wad.readInt32LE(4), dir = wad.readInt32LE(8);
  const entries = Array.from({ length: count }, (_, i) => ({
    at: wad.readInt32LE(dir + 16 * i), size: wad.readInt32LE(dir + 16 * i + 4),
    name: wad.toString("latin1", dir + 16 * i + 8, dir + 16 * i + 16).replace(/\0.*$/, "") }));
  const lumps = [{ name: "UMAPINFO", data: Buffer.from('MAP E1M1 { levelname = "Hangar Bay" }\n') }];
  for (const marker of ["E1M1", "E1M2"]) {
    const m = entries.findIndex(e => e.name === marker);
    for (const e of entries.slice(m, m + 11)) lumps.push({ name: e.name, data: wad.subarray(e.at, e.at + e.size) });
  }
  const body = Buffer.concat(lumps.map(l => l.data));
  const head = Buffer.alloc(12), table = Buffer.alloc(16 * lumps.length);
  head.write("PWAD", 0, "latin1");
  head.writeInt32LE(lumps.length, 4);
  head.writeInt32LE(12 + body.length, 8);
  let at = 12;
  lumps.forEach((l, i) => {
    table.writeInt32LE(at, 16 * i);
    table.writeInt32LE(l.data.length, 16 * i + 4);
    table.write(l.name, 16 * i + 8, "latin1");
    at += l.data.length;
  });
  fs.writeFileSync(file, Buffer.concat([head, body, table]));
}

test("the level list and the title show UMAPINFO's level names", async () => {
  const pwad = path.join(work, "names.wad");
  pwad_with_names(pwad);
  const page = await open_page("?level=E1M1");
  await page.waitForFunction(() => window.qax_stats && window.qax_stats.frames > 3, { timeout: 60000 });
  const input = await page.$("#files");
  await input.uploadFile(path.join(doom, "freedoom1.wad"), pwad);
  await page.waitForFunction(() => document.getElementById("levels").options.length === 2, { timeout: 60000 });
  const options = await page.$$eval("#levels option", o => o.map(x => [x.value, x.textContent]));
  assert.deepEqual(options, [["E1M1", "E1M1: Hangar Bay"], ["E1M2", "E1M2"]]);
  await page.waitForFunction(() => document.title.includes("E1M1: Hangar Bay"), { timeout: 30000 });
  await page.close();
});

test("options in the page's address are checked as on the command line", async () => {
  const page = await browser.newPage();
  page.on("pageerror", e => console_errors.push("page error: " + e.message));
  await page.goto(base + "?level=E1M1&size=3841x600");
  await page.waitForFunction(() => document.getElementById("error").textContent !== "", { timeout: 30000 });
  assert.equal(await page.$eval("#error", e => e.textContent),
               "qax: --size must be WxH from 16x8 up to 3840x2160, not '3841x600'");
  await page.goto(base + "?level=MAP01");
  await page.waitForFunction(() => document.getElementById("error").textContent !== "", { timeout: 30000 });
  assert.match(await page.$eval("#error", e => e.textContent),
               /^init failed: no level 'MAP01' in any file of the list; the set has: E1M1 /);
  await page.close();
});

test("after the viewer has ended, chosen files start a fresh viewer", async () => {
  for (const [query, end] of [["?level=E1M1", "Escape"], ["?level=NOPE", null]]) {
    const page = await browser.newPage();
    page.on("pageerror", e => console_errors.push("page error: " + e.message));
    await page.goto(base + query);
    if (end) {
      await page.waitForFunction(() => window.qax_stats && window.qax_stats.frames > 3, { timeout: 60000 });
      await page.focus("#screen");
      await page.keyboard.press(end);
    }
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("ended"),
                               { timeout: 30000 });
    const input = await page.$("#files");
    await input.uploadFile(path.join(doom, "freedoom2.wad"));
    await page.waitForFunction(() => document.getElementById("levels").options.length === 32, { timeout: 60000 });
    assert.equal(await page.$eval("#levels", s => s.value), "MAP01", query);
    const n = await frames(page);
    await sleep(500);
    assert.ok((await frames(page)) > n + 3, `${query}: the fresh viewer shows frame after frame`);
    await page.close();
  }
});

test("of two sets chosen one after the other the newer wins", async () => {
  const page = await open_page("?level=E1M1");
  const result = await page.evaluate(async () => {
    // A large set still being read when a small bad one is dropped.
    const big = new File([await (await fetch("/freedoom1.wad")).arrayBuffer()], "big.wad");
    const drop = files => {
      const transfer = new DataTransfer();
      for (const f of files) transfer.items.add(f);
      document.getElementById("stage").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    };
    drop([big]);
    drop([new File(["not a WAD"], "small.wad")]);
    await new Promise(r => setTimeout(r, 3000));
    return [document.getElementById("error").textContent, document.title];
  });
  assert.ok(result[0].startsWith("Could not load small.wad: "), result[0]);
  assert.ok(!result[1].includes("big.wad"), `the older set was dropped: ${result[1]}`);
  await page.close();
});

test("P shows the view on the page, and its link opens the same view", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  await page.keyboard.press("KeyP");
  await page.waitForFunction(() => !document.getElementById("view").hidden, { timeout: 30000 });
  const text = await page.$eval("#view-text", e => e.textContent);
  assert.equal(text, "--view 3200,1904,90,40,100,60,45 --size 320x200");
  const href = await page.$eval("#view-link", a => a.getAttribute("href"));
  assert.match(href, /\?level=E1M1&view=3200,1904,90,40,100,60,45&size=320x200$/);
  // The button copies the whole address of the view.
  await browser.defaultBrowserContext().overridePermissions(new URL(base).origin,
    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  await page.click("#copy-view");
  await page.waitForFunction(() => document.getElementById("copy-note").textContent !== "", { timeout: 10000 });
  assert.equal(await page.$eval("#copy-note", e => e.textContent), "copied");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), base + href.slice(href.indexOf("?")));
  await page.close();
  const again = await open_page(href.slice(href.indexOf("?")));
  assert.equal(await view(again), text);
  await again.close();
});

test("T stops the level's time and starts it again, and the title says so", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  await page.keyboard.press("KeyT");
  await page.waitForFunction(() => document.title.includes("time stopped"), { timeout: 30000 });
  // A second tap a frame later would fall in the frame that lets the first
  // go: a hand taps slower.
  await sleep(200);
  await page.keyboard.press("KeyT");
  await page.waitForFunction(() => !document.title.includes("time stopped"), { timeout: 30000 });
  await page.close();
});

test("N shows the map instead of the view, and N again the view", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  const view = await canvas_hash(page);
  await page.keyboard.press("KeyN");
  await more_frames(page, 2);
  const map = await canvas_hash(page);
  assert.notEqual(map, view, "the map is drawn");
  await sleep(200);
  await page.keyboard.press("KeyN");
  await more_frames(page, 2);
  assert.equal(await canvas_hash(page), view, "the view again, the same as before");
  await page.close();
});

test("I says what is under the crosshair and under the pointer, as qax-render --pick does", async () => {
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}`);
  const said = x_y => execFileSync(render, ["--wad", `${doom}/freedoom1.wad`, "--level", "E1M1", "--view", STATIC_VIEW,
                                           "--no-fps", "--pick", x_y]).toString().trimEnd();
  await page.keyboard.press("KeyC");
  await more_frames(page, 2);
  await page.keyboard.press("KeyI");
  await page.waitForFunction(() => !document.getElementById("pick").hidden, { timeout: 30000 });
  assert.equal(await page.$eval("#pick", e => e.textContent), said("160,100"));
  // The pointer over the canvas: while the crosshair is shown, I still
  // answers for the crosshair; without it, for the pointer's own pixel
  // (the canvas's box is the frame, 320 by 200).
  const box = await (await page.$("#screen")).boundingBox();
  await page.mouse.move(box.x + box.width * 40.5 / 320, box.y + box.height * 150.5 / 200);
  await more_frames(page, 2);
  await page.$eval("#pick", e => { e.textContent = ""; });
  await page.keyboard.press("KeyI");
  await page.waitForFunction(() => document.getElementById("pick").textContent.startsWith("pick "),
                             { timeout: 30000 });
  assert.equal(await page.$eval("#pick", e => e.textContent), said("160,100"));
  await page.keyboard.press("KeyC");
  await more_frames(page, 2);
  await page.keyboard.press("KeyI");
  await page.waitForFunction(() => document.getElementById("pick").textContent.startsWith("pick 40,150:"),
                             { timeout: 30000 });
  assert.equal(await page.$eval("#pick", e => e.textContent), said("40,150"));
  await page.close();
});

test("size=native draws at the canvas's own pixels: a 1280x720 canvas gives qax-render's 1280x720 frame", async () => {
  execFileSync(render, ["--wad", path.join(doom, "freedoom1.wad"), "--level", "E1M1", "--view", STATIC_VIEW,
                        "--size", "1280x720", "--no-fps", "--rgb", "--out", path.join(work, "native.png")], { cwd: work });
  const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}&size=native`);
  // A stage with room for the canvas, which is given its size on the page.
  await page.setViewport({ width: 1600, height: 1200 });
  await page.evaluate(() => {
    const c = document.getElementById("screen");
    c.style.maxWidth = c.style.maxHeight = "none";
    c.style.width = "1280px";
    c.style.height = "720px";
  });
  await page.keyboard.press("KeyF");
  await page.keyboard.press("KeyO");
  await page.waitForFunction(() => {
    const c = document.getElementById("screen");
    return c.width === 1280 && c.height === 720;
  }, { timeout: 30000 });
  await more_frames(page, 3);
  const r = await compare_with_png(page, "/work/native.png");
  assert.equal(r.size, undefined, r.size);
  assert.equal(r.differ, 0, `${r.differ} of ${r.pixels} pixels differ, the first at ${r.first}`);
  await page.close();
});

test("empty options in the address are refused", async () => {
  const page = await browser.newPage();
  page.on("pageerror", e => console_errors.push("page error: " + e.message));
  await page.goto(base + "?level=E1M1&size=");
  await page.waitForFunction(() => document.getElementById("error").textContent !== "", { timeout: 30000 });
  assert.equal(await page.$eval("#error", e => e.textContent), "qax: --size needs a value");
  await page.close();
});

test("the frame rate and the load time, for the record", async () => {
  for (const size of ["320x200", "800x600"]) {
    const page = await open_page(`?level=E1M1&size=${size}`);
    let ms = Infinity;  // the best of five runs: the first one also compiles
    for (let i = 0; i < 5; i++) ms = Math.min(ms, await page.evaluate(() => window.qax_time_passes(300)));
    const stats = await page.evaluate(() => window.qax_stats);
    const paced = await page.evaluate(async () => {
      const n = window.qax_stats.frames, t = performance.now();
      await new Promise(r => setTimeout(r, 1000));
      return (window.qax_stats.frames - n) * 1000 / (performance.now() - t);
    });
    console.log(`# ${size}: ${(ms / 300).toFixed(3)} ms a pass back to back (${(300000 / ms).toFixed(0)} fps), ` +
                `${paced.toFixed(0)} fps paced by the browser; WAD fetched at ${stats.fetch_ms.toFixed(0)} ms, ` +
                `first frame at ${stats.first_frame_ms.toFixed(0)} ms`);
    assert.ok(ms > 0);
    await page.close();
  }
});

test("a frame in the browser against the same frame on the desktop, for the record", async () => {
  for (const size of ["320x200", "800x600", "1920x1080"]) {
    const page = await open_page(`?level=E1M1&view=${STATIC_VIEW}&size=${size}`);
    let ms = Infinity;  // the best of five runs of 100 frames
    for (let i = 0; i < 5; i++) ms = Math.min(ms, await page.evaluate(() => window.qax_time_renders(100)) / 100);
    await page.close();
    const bench = execFileSync(render, ["--wad", path.join(doom, "freedoom1.wad"), "--level", "E1M1", "--view",
                                        STATIC_VIEW, "--size", size, "--frames", "500", "--no-fps", "--json",
                                        "--threads", "1"]);
    const desktop = JSON.parse(bench.toString()).median_ms;
    console.log(`# ${size}: a frame takes ${ms.toFixed(3)} ms in the browser, ${desktop.toFixed(3)} ms on the ` +
                `desktop on one thread, as the page composes (median): ${(ms / desktop).toFixed(2)}x`);
    assert.ok(ms > 0 && desktop > 0);
  }
});

// A file whose name matches that arrives in the downloads folder after
// since (a time; a download of a name taken may replace the file).
async function new_download(pattern, since) {
  for (let i = 0; i < 200; i++) {
    const found = fs.readdirSync(downloads).find(f => pattern.test(f) && !f.endsWith(".crdownload") &&
                                                      fs.statSync(path.join(downloads, f)).mtimeMs >= since);
    if (found) {
      await sleep(200);  // written whole
      return path.join(downloads, found);
    }
    await sleep(100);
  }
  throw new Error(`no download matching ${pattern}`);
}

// Two PNGs served at a and b, colour for colour.
const compare_pngs = (page, a, b) => page.evaluate(async (a, b) => {
  const pixels = async url => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext("2d");
    ctx.drawImage(img, 0, 0);
    return { w: img.width, h: img.height, d: ctx.getImageData(0, 0, img.width, img.height).data };
  };
  const x = await pixels(a), y = await pixels(b);
  if (x.w !== y.w || x.h !== y.h) return { size: `${x.w}x${x.h} against ${y.w}x${y.h}` };
  let differ = 0;
  for (let i = 0; i < x.d.length; i += 4)
    if (x.d[i] !== y.d[i] || x.d[i + 1] !== y.d[i + 1] || x.d[i + 2] !== y.d[i + 2]) differ++;
  return { differ, pixels: x.d.length / 4 };
}, a, b);

test("a walk recorded by the desktop viewer plays on the page to qax-render --play's frames, colour for colour", async () => {
  const walk = path.join(path.dirname(new URL(import.meta.url).pathname), "viewer-e1m1.walk");
  const page = await open_page("?level=E1M1");
  const lines = [];
  page.on("console", m => lines.push(m.text()));
  const before = Date.now() - 1;
  const input = await page.$("#walk-file");
  await input.uploadFile(walk);
  await page.waitForFunction(() => document.title.includes("playing a walk"), { timeout: 30000 });
  await sleep(800);
  await page.click("#screenshot");
  const shot = await new_download(/^qax-E1M1-\d+( \(\d+\))?\.png$/, before);
  const wrote = lines.map(l => /^qax: wrote \S+ \(frame (\d+) of the walk\)$/.exec(l)).find(m => m);
  assert.ok(wrote, "the screenshot says which frame of the walk it is: " + lines.join(" | "));
  const n = Number(wrote[1]);
  execFileSync(render, ["--play", walk, "--out", path.join(work, "walk-%05d.png"), "--rgb"], { cwd: work });
  fs.copyFileSync(shot, path.join(work, "walk-shot.png"));
  const name = `walk-${String(n).padStart(5, "0")}.png`;
  const r = await compare_pngs(page, "/work/walk-shot.png", "/work/" + name);
  assert.equal(r.size, undefined, r.size);
  assert.equal(r.differ, 0, `frame ${n} of the walk differs from qax-render's in ${r.differ} of ${r.pixels} pixels`);
  await page.waitForFunction(() => !document.title.includes("playing a walk"), { timeout: 30000 });
  assert.ok(lines.some(l => /^qax: played 273 of 273 frames: the walk is over/.test(l)), lines.join(" | "));
  await page.close();
});

test("Record walk downloads a walk that qax-render plays; Record video downloads a WebM of the canvas", async () => {
  const page = await open_page("?level=E1M1");
  let before = Date.now() - 1;
  await page.click("#record-walk");
  await page.waitForFunction(() => document.title.includes(" - recording "), { timeout: 30000 });
  await page.focus("#screen");
  await page.keyboard.down("ArrowUp");
  await sleep(500);
  await page.keyboard.up("ArrowUp");
  await page.click("#record-walk");
  const walk = await new_download(/^qax-E1M1-\d+( \(\d+\))?\.walk$/, before);
  const out = execFileSync(render, ["--play", walk, "--wad", path.join(doom, "freedoom1.wad"), "--hashes"]).toString();
  const frames = out.split("\n").filter(l => l.startsWith("frame ")).length;
  assert.ok(frames > 5, `the page's walk plays ${frames} frames`);
  assert.match(fs.readFileSync(walk, "utf8"), / Up /);

  before = Date.now() - 1;
  await page.click("#record-video");
  await sleep(1000);
  await page.click("#record-video");
  const video = await new_download(/^qax-E1M1-video( \(\d+\))?\.webm$/, before);
  const head = fs.readFileSync(video).subarray(0, 4);
  assert.deepEqual([...head], [0x1a, 0x45, 0xdf, 0xa3], "a WebM (Matroska) file");
  assert.ok(fs.statSync(video).size > 1000, `the video has ${fs.statSync(video).size} bytes`);
  // Drawn at 4:3 as the page shows 320x200, and with the time it lasts.
  const probe = JSON.parse(execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
    "stream=width,height:format=duration", "-of", "json", video]).toString());
  assert.equal(`${probe.streams[0].width}x${probe.streams[0].height}`, "960x720");
  const seconds = Number(probe.format.duration);
  assert.ok(seconds > 0.8 && seconds < 5, `the video says it lasts ${probe.format.duration} s, for a second recorded`);
  await page.close();
});

test("the console has no errors", () => {
  assert.deepEqual(console_errors, []);
});
