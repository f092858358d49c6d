// Plays the web version in headless Chromium with touches, through DevTools:
// the page loads, the main menu draws, touches go Play -> level 1 -> the level's
// solution shot to a win, and the stored record survives a reload. Then level 12 is
// opened straight from the address (?level=12) to time it and count its frames.
// Screenshots of each step and figures.json go to the output folder.
//
//   node play.mjs --site build-web/site --out web-test-out [--chromium /usr/bin/chromium]
//
// Every request the page makes off this machine is refused: the test never reaches the
// outside network (the game's own web requests then fail, as they must, safely).

import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const site = path.resolve(args.site || 'build-web/site');
const out = path.resolve(args.out || 'web-test-out');
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
fs.mkdirSync(out, { recursive: true });

function findChromium() {
  if (args.chromium) return args.chromium;
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM or pass --chromium)');
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The local server for the site (scripts/web/serve.py on a free port).
function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(repo, 'scripts/web/serve.py'), '--dir', site, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    p.stdout.on('data', (d) => {
      const m = /localhost:(\d+)/.exec(d.toString());
      if (m) resolve({ proc: p, port: Number(m[1]) });
    });
    p.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

// Peak resident memory of the browser's page processes so far, from /proc (VmHWM).
function rendererPeakBytes(browserPid) {
  let peak = 0;
  const walk = (pid) => {
    let kids = [];
    try {
      kids = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch { return; }
    for (const k of kids) {
      try {
        const cmd = fs.readFileSync(`/proc/${k}/cmdline`, 'utf8');
        if (cmd.includes('--type=renderer')) {
          const m = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${k}/status`, 'utf8'));
          if (m) peak = Math.max(peak, Number(m[1]) * 1024);
        }
      } catch { /* gone */ }
      walk(k);
    }
  };
  walk(browserPid);
  return peak;
}

const game = {
  language: (page) => page.evaluate(() => Module.UTF8ToString(Module._ricoshot_language())),
  scene: (page) => page.evaluate(() => (window.Module && Module._ricoshot_scene ? Module.UTF8ToString(Module._ricoshot_scene()) : '')),
  levelState: (page) => page.evaluate(() => Module._ricoshot_level_state()),
  gameTime: (page) => page.evaluate(() => Module._ricoshot_game_time()),
  stars: (page, n) => page.evaluate((n) => Module._ricoshot_level_stars(n), n),
  // A view point (0..1 from the canvas's top-left) in CSS pixels of the page.
  toPage: (page, v) => page.evaluate((v) => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left + v[0] * r.width, y: r.top + v[1] * r.height };
  }, v),
};

// Reads floats the game wrote, through a small page helper installed once per page.
async function installHelpers(page) {
  await page.evaluate(() => {
    window.rico = {
      floats(n, call) {
        const p = Module._malloc(4 * n);
        const ok = call(p);
        const v = ok ? Array.from(Module.HEAPF32.subarray(p >> 2, (p >> 2) + n)) : null;
        Module._free(p);
        return v;
      },
      ui(name) { return this.floats(4, (p) => Module.ccall('ricoshot_ui_view_rect', 'number', ['string', 'number'], [name, p])); },
      world(x, y) { return this.floats(2, (p) => Module._ricoshot_world_to_view(x, y, p)); },
    };
  });
}

async function touch(cdp, type, pt) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: pt.x, y: pt.y, radiusX: 4, radiusY: 4, force: 1, id: 1 }],
  });
}
async function tap(page, cdp, view, holdMs = 80) {
  const pt = await game.toPage(page, view);
  await touch(cdp, 'touchStart', pt);
  await sleep(holdMs);
  await touch(cdp, 'touchEnd', pt);
  return pt;
}

async function waitFor(what, fn, timeoutMs = 20000, everyMs = 50) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    let v;
    try { v = await fn(); } catch { v = undefined; }
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

async function shot(page, name) {
  const file = path.join(out, name);
  await page.screenshot({ path: file });
  console.log(`     screenshot ${path.relative(process.cwd(), file)}`);
}

// Page times (ms from the start of navigation) of the first frame drawn and the first
// frame of each scene, recorded by the page itself after every frame it draws.
const FRAME_WATCH = () => {
  window.ricoFrames = { scenes: {}, count: 0, times: [], work: [] };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const before = performance.now();
    cb(t);
    window.ricoFrames.work.push(performance.now() - before);
    if (window.ricoFrames.work.length > 2000) window.ricoFrames.work.splice(0, 1000);
    const M = window.Module;
    if (!M || !M._ricoshot_scene || !M.calledRun) return;
    const f = window.ricoFrames;
    f.count++;
    f.times.push(performance.now());
    if (f.times.length > 2000) f.times.splice(0, 1000);
    if (f.first === undefined) f.first = performance.now();
    const scene = M.UTF8ToString(M._ricoshot_scene());
    if (scene && f.scenes[scene] === undefined) f.scenes[scene] = performance.now();
  });
};

// The consent screen's location service (assets/config/services.json), answered here
// instead of by the outside world: `service` is 'refuse', 'hold' (never answers) or a
// reply body.
const LOCATION_SERVICE = 'https://ipinfo.io/json';

async function openPage(browser, port, query = '', ratio = 2, service = 'refuse', languages = null) {
  const page = await browser.newPage();
  page.serviceAsked = 0;
  // A phone held sideways; the game fills it either way.
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  await page.setRequestInterception(true);
  page.on('request', (req) => {
    const u = new URL(req.url());
    if (req.url() === LOCATION_SERVICE && service !== 'refuse') {
      page.serviceAsked++;
      if (service !== 'hold') {
        req.respond({ status: 200, contentType: 'application/json', body: service,
          headers: { 'Access-Control-Allow-Origin': '*' } });
      }
      return;
    }
    if ((u.hostname === '127.0.0.1' || u.hostname === 'localhost') && Number(u.port) === port) req.continue();
    else if (u.protocol === 'data:' || u.protocol === 'blob:') req.continue();
    else { console.log(`     refused off-machine request: ${req.url()}`); req.abort('blockedbyclient'); }
  });
  const log = [];
  page.on('console', (m) => log.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => log.push(`[pageerror] ${e.message}`));
  await page.evaluateOnNewDocument(FRAME_WATCH);
  if (languages) {
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(navigator, 'languages', { get: () => l });
      Object.defineProperty(navigator, 'language', { get: () => l[0] });
    }, languages);
  }
  await page.goto(`http://127.0.0.1:${port}/index.html${query}`, { waitUntil: 'load' });
  return { page, log };
}

// The browser's fetch door and its limits, and a new tab, through the consent screen:
// each run on fresh storage (a browser context of its own).
async function consentRuns(browser, port, figures) {
  const menu = async (page) => (await game.scene(page)) === 'MainMenu';
  {
    // A country that asks: the question shows; "learn more" opens the policy in a new
    // tab; the answer is kept, so the next start asks the service nothing.
    const ctx = await browser.createBrowserContext();
    const { page, log } = await openPage(ctx, port, '', 2, '{"country": "DE", "ip": "192.0.2.7"}');
    const cdp = await page.createCDPSession();
    await waitFor('the game to start', () => page.evaluate(() => !!(window.Module && Module.calledRun)), 30000);
    await installHelpers(page);
    await waitFor('the consent question', () => page.evaluate(() => rico.ui('PanelQ/Window/Accept')), 15000);
    check(page.serviceAsked === 1, 'the consent screen asked the location service through fetch');
    // The browser's first page of the run: nothing of the game compiled or cached yet.
    figures.firstFrameColdMs = Math.round(await page.evaluate(() => ricoFrames.first));
    await sleep(800);
    await shot(page, '00a-consent-question.png');
    const learn = await page.evaluate(() => rico.ui('PanelQ/Window/LearnMore'));
    const tab = ctx.waitForTarget((t) => t.url().startsWith('https://ricoshot.example.org/privacy'), { timeout: 10000 })
      .catch(() => null);
    await tap(page, cdp, [learn[0], learn[1]]);
    const opened = await tab;
    check(!!opened, '"learn more" opened the privacy policy in a new tab');
    // The game's tab went to the background behind the new one (its frames stop there).
    if (opened) await (await opened.page())?.close();
    await page.bringToFront();
    // Read where it is now: the window pops in with a bounce, so its first place is not its last.
    const accept = await page.evaluate(() => rico.ui('PanelQ/Window/Accept'));
    await tap(page, cdp, [accept[0], accept[1]]);
    await waitFor('the answer', () => page.evaluate(() => rico.ui('PanelY/Window/Start')), 10000);
    await sleep(800);
    await shot(page, '00b-consent-answered.png');
    const start = await page.evaluate(() => rico.ui('PanelY/Window/Start'));
    await tap(page, cdp, [start[0], start[1]]);
    await waitFor('the main menu after consent', () => menu(page), 15000);
    await waitFor('the stored data to reach IndexedDB', () => page.evaluate(() => !(Module.ricoStore && Module.ricoStore.busy)), 10000);
    await page.reload({ waitUntil: 'load' });
    await waitFor('the main menu after a reload', () => menu(page), 30000);
    check(page.serviceAsked === 1, 'after a reload the kept answer is used and the service is not asked again');
    fs.writeFileSync(path.join(out, 'console-consent.txt'), log.join('\n') + '\n');
    await ctx.close();
  }
  {
    // The screens speak the browser's first language that the game knows.
    const ctx = await browser.createBrowserContext();
    const { page } = await openPage(ctx, port, '', 2, 'refuse', ['ru-RU', 'en-US']);
    await waitFor('the main menu in Russian', () => menu(page), 30000);
    check((await game.language(page)) === 'RU', `a browser set to ru-RU gets the screens in ${await game.language(page)}`);
    await sleep(1500);
    await shot(page, '00c-main-menu-russian.png');
    await ctx.close();
  }
  for (const [what, service, expect, atLeastMs] of [
    ['a reply over the 1 MiB cap', JSON.stringify({ country: 'DE', pad: 'x'.repeat(1536 * 1024) }), 'longer than 1048576 bytes', 0],
    ['a service that never answers', 'hold', 'timed out after 5000 ms', 4500],
  ]) {
    // The request fails, with its reason in the log, and the game goes on to the menu.
    const ctx = await browser.createBrowserContext();
    const t0 = Date.now();
    const { page, log } = await openPage(ctx, port, '', 2, service);
    await waitFor(`the main menu after ${what}`, () => menu(page), 30000);
    const waited = Date.now() - t0;
    check(page.serviceAsked === 1 && log.some((l) => l.includes(expect)) && waited >= atLeastMs,
      `${what}: the request fails ("${expect}") and the game goes on to the menu after ${waited} ms`);
    await ctx.close();
  }
}

async function main() {
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    if (!fs.existsSync(path.join(site, f))) throw new Error(`${site}/${f} is missing: build with scripts/web-build.sh`);
  const figures = { download: {} };
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    const bytes = fs.readFileSync(path.join(site, f));
    figures.download[f] = { bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  figures.download.total = Object.values(figures.download).reduce((s, v) => s + v.bytes, 0);
  figures.download.totalGzip = Object.values(figures.download).reduce((s, v) => s + (v.gzip || 0), 0);

  const server = await serve();
  const userDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ricoshot-chromium-'));
  const flags = ['--headless', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDir}`,
    // No GPU here: Chromium's software rasteriser, asked for by name, draws the WebGL and
    // composites the page, as a phone's GPU does both. (With --disable-gpu the page is
    // composited on the CPU instead, each frame first copied back from the rasteriser:
    // no phone does that, and at 2532x1170 it nearly halves level 12's frame rate.)
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--autoplay-policy=user-gesture-required',
    // Names resolve to nothing but this machine: a page that escapes the request
    // filter (a new tab) still reaches nobody.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: flags,
    ignoreDefaultArgs: ['--enable-automation'], protocolTimeout: 120000 });
  const browserPid = browser.process().pid;
  let logs = [];
  try {
    await consentRuns(browser, server.port, figures);

    // 1. Load; the menu draws.
    let { page, log } = await openPage(browser, server.port);
    logs = log;
    const cdp = await page.createCDPSession();
    await waitFor('the main menu', async () => (await game.scene(page)) === 'MainMenu', 30000);
    await installHelpers(page);
    await sleep(1500);  // the menu's entrance settles
    await shot(page, '01-main-menu.png');
    const t1 = await page.evaluate(() => window.ricoFrames);
    figures.firstFrameMs = Math.round(t1.first);
    figures.firstMenuFrameMs = Math.round(t1.scenes.MainMenu);
    // What crossed the wire for this page (the server compresses what the browser takes).
    const wire = await page.evaluate(() => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
      .filter((e) => /index\.(html|js|wasm|data)/.test(e.name))
      .map((e) => ({ name: e.name.replace(/^.*\//, '').replace(/\?.*$/, ''), encoded: e.encodedBodySize, decoded: e.decodedBodySize })));
    figures.downloadOnTheWire = Object.fromEntries(wire.map((e) => [e.name, e.encoded]));
    figures.downloadOnTheWire.total = wire.reduce((n, e) => n + e.encoded, 0);
    check(wire.length === 4 && wire.every((e) => e.encoded > 0 && e.encoded < e.decoded),
      `the page's files came compressed: ${figures.downloadOnTheWire.total} bytes on the wire for ${wire.reduce((n, e) => n + e.decoded, 0)}`);
    check((await game.language(page)) === 'EN', `a browser set to ${await page.evaluate(() => navigator.language)} gets the screens in ${await game.language(page)}`);
    check(t1.scenes.MainMenu > 0, `main menu drawn (first frame ${figures.firstFrameMs} ms, menu ${figures.firstMenuFrameMs} ms after navigation)`);

    // 2. Play -> the level list. Sound waits for that first touch.
    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    // Headless Chromium lets the page start sound untouched; a phone's browser does not.
    // The context is put back where a phone has it, and the first touch must start it.
    await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.suspend());
    const soundBefore = await audio();
    const play = await page.evaluate(() => rico.ui('PlayButton'));
    check(!!play, 'the Play button is on the screen');
    await tap(page, cdp, [play[0], play[1]]);
    const soundAfter = await waitFor('sound to start', async () => ((await audio()) === 'running' ? 'running' : ''), 5000).catch(() => audio());
    check(soundBefore === 'suspended' && soundAfter === 'running', `sound ${soundBefore} before the first touch, ${soundAfter} after it`);
    await waitFor('the level list', async () => (await game.scene(page)) === 'LevelSelect', 15000);
    await sleep(1200);
    await shot(page, '02-level-select.png');

    // 3. Level 1's button -> the level.
    const first = await waitFor('level 1 button', () => page.evaluate(() => rico.ui('Levels/0')), 10000);
    await tap(page, cdp, [first[0], first[1]]);
    await waitFor('level 1', async () => (await game.scene(page)) === 'LevelScene', 15000);
    await waitFor('level 1 to start', async () => (await game.levelState(page)) === 2, 15000, 5);
    const started = await game.gameTime(page);
    await shot(page, '03-level-1.png');

    // 4. The solution's shots, pressed where the main camera shows their aim points.
    const solution = JSON.parse(fs.readFileSync(path.join(repo, 'assets/levels/solutions/level01.json'), 'utf8'));
    for (const s of solution.shots) {
      await waitFor(`game time ${s.at} s`, async () => (await game.gameTime(page)) - started >= s.at, 20000, 2);
      const v = await page.evaluate((a) => rico.world(a[0], a[1]), s.aim);
      const pt = await game.toPage(page, v);
      await touch(cdp, 'touchStart', pt);
      await waitFor('the release time', async () => (await game.gameTime(page)) - started >= s.at + 0.1, 5000, 2);
      await touch(cdp, 'touchEnd', pt);
      console.log(`     shot at ${s.at} s: world (${s.aim}) -> page (${pt.x.toFixed(1)}, ${pt.y.toFixed(1)})`);
    }
    await sleep(600);
    await shot(page, '04-level-1-shot.png');
    const end = await waitFor('the level to end', async () => { const s = await game.levelState(page); return s >= 3 ? s : 0; }, 30000);
    check(end === 3, 'level 1 won with its solution');
    await sleep(5000);  // the result panel slides in and reveals its stars
    await shot(page, '05-level-1-won.png');
    const stars = await game.stars(page, 1);
    check(stars === solution.stars, `level 1 recorded with ${stars} stars (solution claims ${solution.stars})`);
    // The save's sync to IndexedDB ends on its own; the reload must not race it.
    await waitFor('the stored data to reach IndexedDB', () => page.evaluate(() => !(Module.ricoStore && Module.ricoStore.busy)), 10000);

    // 5. Reload: the record is still there.
    await page.reload({ waitUntil: 'load' });
    await waitFor('the main menu after the reload', async () => (await game.scene(page)) === 'MainMenu', 30000);
    await installHelpers(page);
    const after = await game.stars(page, 1);
    check(after === stars, `after a reload level 1 still has ${after} stars`);
    const play2 = await page.evaluate(() => rico.ui('PlayButton'));
    await tap(page, cdp, [play2[0], play2[1]]);
    await waitFor('the level list after the reload', async () => (await game.scene(page)) === 'LevelSelect', 15000);
    await sleep(1200);
    await shot(page, '06-level-select-after-reload.png');
    fs.writeFileSync(path.join(out, 'console-play.txt'), logs.join('\n') + '\n');
    await page.close();

    // 6. Turned upright: the canvas follows the window at the device's pixel ratio.
    ({ page, log } = await openPage(browser, server.port));
    await waitFor('the main menu, upright', async () => (await game.scene(page)) === 'MainMenu', 30000);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await sleep(1500);
    const upright = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height,
      cw: window.innerWidth, ch: window.innerHeight }));
    check(upright.w === upright.cw * 2 && upright.h === upright.ch * 2,
      `upright the canvas is ${upright.w}x${upright.h} pixels for a ${upright.cw}x${upright.ch} window`);
    await shot(page, '07-main-menu-upright.png');
    await page.close();

    // 7. Level 12 straight from the address: its first frame, then its frame rate, at
    // the phone's pixel ratio and at one pixel per CSS pixel.
    for (const ratio of [2, 1]) {
      ({ page, log } = await openPage(browser, server.port, '?level=12', ratio));
      await waitFor('level 12', async () => (await game.scene(page)) === 'LevelScene', 30000);
      await waitFor('level 12 to start', async () => (await game.levelState(page)) === 2, 15000);
      const t12 = await page.evaluate(() => window.ricoFrames);
      await sleep(1000);
      const a = await page.evaluate(() => ({ n: ricoFrames.count, t: performance.now() }));
      await sleep(5000);
      const b = await page.evaluate(() => ({ n: ricoFrames.count, t: performance.now(),
        times: ricoFrames.times.slice(-300), work: ricoFrames.work.slice(-300) }));
      const gaps = b.times.slice(1).map((t, i) => t - b.times[i]).sort((x, y) => x - y);
      const work = b.work.slice().sort((x, y) => x - y);
      const at = (v, q) => Math.round(v[Math.floor(v.length * q)] * 10) / 10;
      const fig = {
        firstFrameMs: Math.round(t12.scenes.LevelScene),
        fps: Math.round(((b.n - a.n) / ((b.t - a.t) / 1000)) * 10) / 10,
        frameMsMedian: at(gaps, 0.5), frameMsP95: at(gaps, 0.95),
        // The page's own time in each frame: the game's frame and its drawing calls.
        workMsMedian: at(work, 0.5), workMsP95: at(work, 0.95),
        canvas: await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`),
        drawCalls: await page.evaluate(() => Module._ricoshot_draw_calls()),
      };
      figures[`level12AtRatio${ratio}`] = fig;
      if (ratio === 2) {
        figures.level12FirstFrameMs = fig.firstFrameMs;
        figures.level12Fps = fig.fps;
        await shot(page, '08-level-12.png');
        figures.wasmMemoryBytes = await page.evaluate(() => Module.HEAP8.length);
        figures.wasmHeapTopBytes = await page.evaluate(() => Module._ricoshot_heap_top());
        figures.jsHeapUsedBytes = (await page.metrics()).JSHeapUsedSize;
        fs.writeFileSync(path.join(out, 'console-level12.txt'), log.join('\n') + '\n');
      }
      check(fig.fps > 0, `level 12 at pixel ratio ${ratio} (${fig.canvas}): ${fig.fps} fps, frame work ${fig.workMsMedian} ms median`);
      if (ratio === 2) {
        // Turned upright mid-level: the camera keeps the play area's width in view.
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
        await sleep(1000);
        await shot(page, '09-level-12-upright.png');
      }
      await page.close();
    }
    figures.rendererPeakRssBytes = rendererPeakBytes(browserPid);
  } catch (e) {
    check(false, e.message);
    fs.writeFileSync(path.join(out, 'console-failed.txt'), logs.join('\n') + '\n');
  } finally {
    await browser.close();
    server.proc.kill();
    fs.rmSync(userDir, { recursive: true, force: true });
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(JSON.stringify(figures, null, 2));
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('web test passed');
}

main().catch((e) => { console.error(e); process.exit(1); });
