// Plays the browser build in headless Chromium as a phone: portrait viewport, touch only. It
// serves the page, taps through the first-time story and the menu, drags a food onto another
// with a finger, checks that a second finger moves nothing while one food is held, starts the
// day, waits for the settlement, reloads and checks that gold and day survived; then reloads in
// the middle of a settlement and checks that it rolled back, and that a second tab of the game
// refuses to start. Screenshots of the menu and the board go to the output folder. Any error on
// the page, or a blank canvas, fails it with a message that says what was seen.
//   node browser-test.mjs [--page build/web] [--out build/web-test/out] [--modules build/web-test]
//                         [--chromium /usr/bin/chromium]
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
// The packages are installed outside the sources (scripts/test --web puts them in build/web-test).
const modules = resolve(option('modules', join(root, 'build', 'web-test')));
const require = createRequire(join(modules, 'package.json'));
const { chromium } = require('playwright-core');
const { PNG } = require('pngjs');
const pageDir = resolve(option('page', join(root, 'build', 'web')));
const outDir = resolve(option('out', join(root, 'build', 'web-test', 'out')));
const chromiumPath = option('chromium', '/usr/bin/chromium');
// A phone held upright (CSS pixels), with a high-density screen.
const phone = { width: 390, height: 844, scale: 2 };

class TestFailure extends Error {}
const fail = (message) => { throw new TestFailure(message); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0;
function ok(what) {
  passed += 1;
  console.log(`ok ${passed} - ${what}`);
}

async function freePort() {
  return new Promise((resolvePort, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolvePort(port));
    });
  });
}

// The same static server as `scripts/web --serve`.
async function startServer(dir) {
  const port = await freePort();
  const server = spawn(join(root, 'scripts', 'web-lib', 'serve'), [dir, String(port)], {
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let output = '';
  server.stdout.on('data', (d) => { output += d; });
  server.stderr.on('data', (d) => { output += d; });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i += 1) {
    try {
      const answer = await fetch(url + 'index.html');
      if (answer.ok) return { url, stop: () => { try { process.kill(-server.pid, 'SIGTERM'); } catch {} } };
    } catch {}
    if (server.exitCode !== null) break;
    await sleep(100);
  }
  try { process.kill(-server.pid, 'SIGTERM'); } catch {}
  fail(`the static server did not answer at ${url}:\n${output}`);
}

// A picture is blank when nearly all of it is one colour (an empty canvas, a cleared screen).
function blankness(png) {
  const image = PNG.sync.read(png);
  const counts = new Map();
  let samples = 0;
  for (let y = 0; y < image.height; y += 8) {
    for (let x = 0; x < image.width; x += 8) {
      const i = (y * image.width + x) * 4;
      const key = (image.data[i] >> 4) << 8 | (image.data[i + 1] >> 4) << 4 | (image.data[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
      samples += 1;
    }
  }
  const top = Math.max(...counts.values());
  return { colours: counts.size, commonest: top / samples };
}

class Game {
  constructor(page) {
    this.page = page;
    this.log = [];
    this.errors = [];
    page.on('console', (m) => {
      this.log.push(`${m.type()}: ${m.text()}`);
      if (this.log.length > 400) this.log.shift();
    });
    page.on('pageerror', (e) => this.errors.push(e.message));
    page.on('response', (r) => { if (r.status() >= 400) this.log.push(`http ${r.status()}: ${r.url()}`); });
    page.on('crash', () => this.errors.push('the page crashed'));
  }

  // Fails at once when the page shows its error screen or threw.
  async checkPage() {
    const shown = await this.page.evaluate(() => ({
      state: document.body.dataset.state,
      text: document.getElementById('error-text')?.textContent || '',
    }));
    if (shown.state === 'error') fail(`the page shows an error: ${shown.text}`);
    if (this.errors.length) fail(`the page threw: ${this.errors.join('; ')}`);
    return shown.state;
  }

  async load(url) {
    await this.page.goto(url);
    const deadline = Date.now() + 90_000;
    for (;;) {
      const state = await this.checkPage();
      if (state === 'running') return;
      if (state === 'ended') fail('the game ended by itself while loading');
      if (Date.now() > deadline) fail(`the page did not start within 90 s (state "${state}")`);
      await sleep(200);
    }
  }

  async describe() {
    return this.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._foodstall_describe_page())));
  }

  // Polls the page's description until the condition returns something; fails after `seconds`.
  async waitFor(what, seconds, condition) {
    const deadline = Date.now() + seconds * 1000;
    let last;
    for (;;) {
      await this.checkPage();
      last = await this.describe();
      const found = condition(last);
      if (found) return found;
      if (Date.now() > deadline) {
        fail(`timed out after ${seconds} s waiting for ${what}; the screen shows panels ` +
             `[${last.panels.join(', ')}], board ${JSON.stringify(last.board && last.board.state)}, ` +
             `player ${JSON.stringify(last.player)}`);
      }
      await sleep(150);
    }
  }

  // Screen pixels (as the game reports them) to the page's CSS pixels.
  async toPage(screen, r) {
    const box = await this.page.locator('#canvas').boundingBox();
    const kx = box.width / screen.width, ky = box.height / screen.height;
    return { x: box.x + (r.x + r.w / 2) * kx, y: box.y + (r.y + r.h / 2) * ky };
  }

  async tap(what, screen, r) {
    const p = await this.toPage(screen, r);
    await this.page.touchscreen.tap(p.x, p.y);
    ok(`tapped ${what}`);
  }

  // Raw touch points through the browser's input (one finger or several at once).
  async touch(type, points) {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
    await sleep(40);  // a couple of frames between steps, as a finger moves
  }

  async drag(from, to, steps = 10) {
    await this.touch('touchStart', [{ ...from, id: 1 }]);
    for (let i = 1; i <= steps; i += 1) {
      const t = i / steps;
      await this.touch('touchMove', [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 }]);
    }
    await this.touch('touchEnd', []);
  }

  async screenshot(name) {
    const png = await this.page.screenshot({ path: join(outDir, name) });
    const b = blankness(png);
    if (b.colours < 12 || b.commonest > 0.9)
      fail(`the canvas looks blank in ${name} (${b.colours} colours, ${Math.round(b.commonest * 100)}% one colour)`);
    ok(`${name} shows the game (${b.colours} colours)`);
  }

  async saved() {
    await this.page.waitForFunction(() => Module.foodstallDataFlushed(), null, { timeout: 10_000 });
    return this.page.evaluate(() => {
      const text = Module.FS.readFile('/data/gameData_v5.json', { encoding: 'utf8' });
      return JSON.parse(text.replace(/^\uFEFF/, ''));
    });
  }
}

const button = (page, panel, name) =>
  page.buttons.find((b) => b.panel === panel && b.name === name && b.interactable);
const introPanels = ['CartoonPanel', 'HowToPlayAnimePanel', 'ShopAnimePanel'];
const openIntro = (page) => page.panels.find((p) => introPanels.includes(p));
const serving = (page) => page.board && page.board.state === 'GameMoveFoodState' && page.board.canOperate;
const foodsOf = (page) => page.board.plates.filter((p) => p.food).map((p) => p.food.instance).sort((a, b) => a - b);

// Closes the first-time introductions as a player would: once their button can be pressed.
async function closeIntroductions(game, until, what) {
  for (;;) {
    const page = await game.waitFor(what, 60, (p) => (openIntro(p) || until(p)) && p);
    const intro = openIntro(page);
    if (!intro) return page;
    const close = await game.waitFor(`the ${intro}'s close button`, 30, (p) => button(p, intro, 'btn_close') && p);
    await game.tap(`the ${intro}'s close button`, close.screen, button(close, intro, 'btn_close'));
    await game.waitFor(`the ${intro} to close`, 10, (p) => !p.panels.includes(intro));
  }
}

async function toBoard(game) {
  const menu = await closeIntroductions(game, (p) => button(p, 'GameSelectPanel', 'startBtn'), 'the menu');
  await game.tap('the menu\'s start button', menu.screen, button(menu, 'GameSelectPanel', 'startBtn'));
  return closeIntroductions(game, (p) => serving(p), 'the board to take input');
}

async function playDay(game) {
  const board = await game.waitFor('the start button on the board', 10,
    (p) => serving(p) && p.buttons.find((b) => b.name === 'startBtn' && b.interactable && b.panel !== 'GameSelectPanel') && p);
  const start = board.buttons.find((b) => b.name === 'startBtn' && b.interactable && b.panel !== 'GameSelectPanel');
  await game.tap('the board\'s start button', board.screen, start);
  return board;
}

async function run() {
  mkdirSync(outDir, { recursive: true });
  const server = await startServer(pageDir);
  const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
  const game = { current: null };
  try {
    const context = await browser.newContext({
      viewport: { width: phone.width, height: phone.height },
      deviceScaleFactor: phone.scale,
      isMobile: true,
      hasTouch: true,
    });
    const page = await context.newPage();
    const g = new Game(page);
    game.current = g;
    await g.load(server.url + 'index.html?seed=7');
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, css: c.getBoundingClientRect().toJSON(), ratio: devicePixelRatio };
    });
    if (Math.round(canvas.css.width) !== phone.width || Math.round(canvas.css.height) !== phone.height)
      fail(`the canvas does not fill the page: ${JSON.stringify(canvas.css)}`);
    if (canvas.width !== phone.width * phone.scale || canvas.height !== phone.height * phone.scale)
      fail(`the canvas is ${canvas.width}x${canvas.height} pixels, not the screen's ${phone.width * phone.scale}x${phone.height * phone.scale}`);
    ok(`the page started; the canvas fills the phone's screen at ${canvas.width}x${canvas.height} pixels`);

    // Sound starts with the first touch. Headless Chromium lets any page play, so the sound is
    // held as a phone's browser holds it before the player's first gesture.
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext, null, { timeout: 30_000 })
      .catch(() => fail('the game opened no sound output'));
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    const soundBefore = await sound();

    // The first-time story, then the menu.
    const menu = await closeIntroductions(g, (p) => button(p, 'GameSelectPanel', 'startBtn'), 'the menu');
    const soundAfter = await sound();
    if (soundAfter !== 'running') fail(`sound is "${soundAfter}" after the first touch, not running`);
    ok(`sound was "${soundBefore}" before the first touch and runs after it`);
    if (menu.screen.width !== canvas.width) fail(`the game draws ${menu.screen.width} pixels wide into a ${canvas.width} pixel canvas`);
    await g.screenshot('menu.png');
    await g.tap('the menu\'s start button', menu.screen, button(menu, 'GameSelectPanel', 'startBtn'));
    let board = await closeIntroductions(g, (p) => serving(p), 'the board to take input');
    await sleep(500);
    await g.screenshot('board.png');

    // One finger drags a food onto another: they swap places, or merge into one.
    board = await g.describe();
    const withFood = board.board.plates.filter((p) => p.unlocked && p.food);
    if (withFood.length < 3) fail(`the board has ${withFood.length} foods; the test needs three`);
    const [a, b] = withFood;
    const before = foodsOf(board);
    await g.drag(await g.toPage(board.screen, a), await g.toPage(board.screen, b));
    const afterDrag = await g.waitFor('the dragged food to land', 10, (p) => {
      if (!serving(p)) return null;
      const atA = p.board.plates[a.plate].food, atB = p.board.plates[b.plate].food;
      const swapped = atA && atB && atA.instance === b.food.instance && atB.instance === a.food.instance;
      const merged = foodsOf(p).length === before.length - 1 && atB && !foodsOf(p).includes(a.food.instance) !== !foodsOf(p).includes(b.food.instance);
      return (swapped || merged) && p;
    });
    ok(`a finger dragged the food on plate ${a.plate} onto plate ${b.plate}`);

    // Two fingers: the first holds a food, the second tries another; only the first one's drop counts.
    const foods = afterDrag.board.plates.filter((p) => p.unlocked && p.food);
    const empty = afterDrag.board.plates.find((p) => p.unlocked && !p.food);
    if (foods.length < 2 || !empty) fail('the board has no two foods and an empty plate for the two-finger check');
    const [f0, f1] = foods;
    const p0 = await g.toPage(afterDrag.screen, f0), p1 = await g.toPage(afterDrag.screen, f1);
    const pe = await g.toPage(afterDrag.screen, empty);
    const beforeTwo = foodsOf(afterDrag);
    await g.touch('touchStart', [{ ...p0, id: 1 }]);
    for (let i = 1; i <= 4; i += 1) await g.touch('touchMove', [{ x: p0.x + 4 * i, y: p0.y + 4 * i, id: 1 }]);
    await g.touch('touchStart', [{ x: p0.x + 16, y: p0.y + 16, id: 1 }, { ...p1, id: 2 }]);
    for (let i = 1; i <= 4; i += 1) {
      await g.touch('touchMove', [{ x: p0.x + 16 + (p1.x - p0.x - 16) * i / 4, y: p0.y + 16 + (p1.y - p0.y - 16) * i / 4, id: 1 },
                                  { x: p1.x + (pe.x - p1.x) * i / 4, y: p1.y + (pe.y - p1.y) * i / 4, id: 2 }]);
    }
    await g.touch('touchMove', [{ ...pe, id: 2 }]);  // the first finger lifts over the second food's plate
    await g.touch('touchEnd', []);
    const afterTwo = await g.waitFor('the board to settle after two fingers', 10, (p) => serving(p) && p);
    await sleep(800);
    const settledTwo = await g.describe();
    const now = foodsOf(settledTwo);
    if (settledTwo.board.plates[empty.plate].food) fail(`the second finger moved a food onto plate ${empty.plate}`);
    if (new Set(now).size !== now.length) fail(`a food is on two plates after two fingers: ${now}`);
    if (!(now.length === beforeTwo.length || now.length === beforeTwo.length - 1))
      fail(`foods were lost with two fingers: ${beforeTwo} became ${now}`);
    ok(`a second finger moved nothing while the first held a food (${afterTwo.board.plates.length} plates intact)`);

    // The day's settlement; what it saved survives a reload.
    const startGold = settledTwo.player.gold;
    await playDay(g);
    await g.waitFor('the settlement to begin', 15, (p) => p.player.inSettlement && p);
    const settled = await g.waitFor('the settlement to end', 90, (p) => !p.player.inSettlement && p);
    const file = await g.saved();
    if (file.playerGold !== settled.player.gold || file.totalRounds !== settled.player.totalDays)
      fail(`the save (${file.playerGold} gold, day ${file.totalRounds}) differs from the screen's (${JSON.stringify(settled.player)})`);
    ok(`the day settled: ${startGold} -> ${settled.player.gold} gold, day ${settled.player.totalDays}, ${settled.player.daysLeft} days left`);

    await g.load(server.url + 'index.html?seed=7');
    const reloaded = await g.waitFor('the saved progress after the reload', 30, (p) => p.player && p.panels.length && p);
    for (const key of ['gold', 'totalDays', 'daysLeft', 'level'])
      if (reloaded.player[key] !== settled.player[key])
        fail(`after the reload ${key} is ${reloaded.player[key]}, not the saved ${settled.player[key]}`);
    ok(`gold ${reloaded.player.gold} and day ${reloaded.player.totalDays} survived the reload`);

    // A reload in the middle of a settlement rolls it back, as a restart does on the desktop.
    await toBoard(g);
    const beforeSettlement = (await g.describe()).player;
    await playDay(g);
    await g.waitFor('the next settlement to begin', 15, (p) => p.player.inSettlement && p);
    const mid = await g.saved();
    if (!mid.isInSettlement) fail('the save does not mark the running settlement');
    await g.load(server.url + 'index.html?seed=7');
    const rolledBack = await g.waitFor('the progress after the interrupted settlement', 30, (p) => p.player && p.panels.length && p);
    if (rolledBack.player.inSettlement) fail('the settlement is still marked as running after the reload');
    if (rolledBack.player.gold !== beforeSettlement.gold || rolledBack.player.daysLeft !== beforeSettlement.daysLeft)
      fail(`the interrupted settlement was not rolled back: ${JSON.stringify(rolledBack.player)} after ${JSON.stringify(beforeSettlement)}`);
    if (!g.log.some((l) => l.includes('检测到未完成的结算')))
      fail('the game did not report the interrupted settlement it rolled back');
    ok(`a reload during the settlement rolled back to ${rolledBack.player.gold} gold, ${rolledBack.player.daysLeft} days left`);

    // A second tab of the game would write the same saves: it says so and does not start.
    const second = await context.newPage();
    await second.goto(server.url + 'index.html');
    await second.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: 30_000 });
    const secondShows = await second.evaluate(() => ({
      state: document.body.dataset.state, text: document.getElementById('error-text').textContent }));
    if (secondShows.state !== 'error' || !secondShows.text.includes('另一个页面'))
      fail(`a second tab of the game did not refuse to start: ${JSON.stringify(secondShows)}`);
    await second.close();
    await g.checkPage();
    ok('a second tab of the game refuses to start while the first plays');
    await context.close();
  } catch (e) {
    const g = game.current;
    if (g) {
      try { await g.page.screenshot({ path: join(outDir, 'failure.png') }); } catch {}
      writeFileSync(join(outDir, 'console.log'), g.log.join('\n') + '\n');
    }
    const message = e instanceof TestFailure ? e.message : (e && e.stack) || String(e);
    console.error(`browser test failed: ${message}`);
    if (g) console.error(`(the page's last lines are in ${join(outDir, 'console.log')}; its screen in failure.png)`);
    console.log(`browser: ${passed} passed, 1 failed`);
    process.exitCode = 1;
    return;
  } finally {
    await browser.close();
    server.stop();
  }
  writeFileSync(join(outDir, 'console.log'), game.current.log.join('\n') + '\n');
  console.log(`screenshots in ${outDir}`);
  console.log(`browser: ${passed} passed, 0 failed`);
}

await run();
