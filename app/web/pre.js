// Runs before the game starts in the page: the game's arguments from the page's address, the saves'
// folder kept in IndexedDB, the loading bar, sound on the first touch, and the page's error screen.
(function () {
  var DATA_DIR = '/data';
  var body = document.body;

  function show(id) {
    ['loading', 'error', 'ended'].forEach(function (other) {
      document.getElementById(other).style.display = other === id ? 'flex' : 'none';
    });
  }

  function fail(message) {
    if (body.dataset.state === 'error') return;
    body.dataset.state = 'error';
    document.getElementById('error-text').textContent = String(message);
    show('error');
  }

  // ?server=URL plays in host mode against that content server; ?seed=N repeats the random draws.
  var query = new URLSearchParams(location.search);
  var args = ['--data-dir', DATA_DIR, '--content-dir', '/content'];
  var server = query.get('server');
  if (server) args.push('--play-mode', 'host', '--server', server);
  var seed = query.get('seed');
  if (seed) args.push('--seed', seed);
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');

  // The loader reports "Downloading data... (loaded/total)" while the page's data arrives.
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    var bar = document.getElementById('bar');
    if (m && Number(m[2]) > 0) {
      var percent = Math.min(100, Math.round(100 * Number(m[1]) / Number(m[2])));
      document.getElementById('progress').style.width = percent + '%';
      bar.setAttribute('aria-valuenow', String(percent));
      document.getElementById('status').textContent = '正在加载… ' + percent + '%';
    }
  };
  Module.onAbort = function (what) { fail('The game stopped: ' + what); };
  Module.onGameEnded = function () {
    body.dataset.state = 'ended';
    show('ended');
  };
  window.addEventListener('error', function (e) { fail(e.message || e.error || 'error'); });
  window.addEventListener('unhandledrejection', function (e) { fail(e.reason || 'error'); });

  // Saves live in IndexedDB: the folder is filled from it before the game starts, and copied back
  // after each finished save. A copy asked for while one runs follows it once.
  var flushing = false, flushAgain = false;
  Module.foodstallFlushData = function () {
    if (flushing) { flushAgain = true; return; }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.error('Saving to the browser\'s storage failed: ' + err);
      if (flushAgain) { flushAgain = false; Module.foodstallFlushData(); }
    });
  };
  Module.foodstallDataFlushed = function () { return !flushing && !flushAgain; };
  Module.preRun = Module.preRun || [];
  // One page at a time plays from the saves, as the desktop locks its data folder: a second tab
  // of the game waits briefly (a reload's old page is still closing) and then says why it stops.
  if (navigator.locks && typeof AbortSignal !== 'undefined' && AbortSignal.timeout) {
    Module.preRun.push(function () {
      addRunDependency('foodstall-lock');
      navigator.locks.request('foodstall-saves', { signal: AbortSignal.timeout(5000) }, function () {
        removeRunDependency('foodstall-lock');
        return new Promise(function () {});  // held for as long as the page lives
      }).catch(function () {
        fail('小吃摊已经在另一个页面里打开了。关掉那个页面，再重新加载这一页。');
      });
    });
  }
  Module.preRun.push(function () {
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('foodstall-saves');
    FS.syncfs(true, function (err) {
      // Without the browser's storage the game still plays; progress then lasts for this visit.
      if (err) console.error('The browser\'s storage cannot be read: ' + err);
      removeRunDependency('foodstall-saves');
    });
  });
  Module.onRuntimeInitialized = function () {
    body.dataset.state = 'running';
    show(null);
  };

  // Browsers start sound only from a user's gesture; Chrome does not count a touchstart, so the
  // sound context is resumed on the first gesture of any kind that it does count.
  function resumeAudio() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state === 'running') {
      ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (ev) {
        document.removeEventListener(ev, resumeAudio, true);
      });
    }
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (ev) {
    document.addEventListener(ev, resumeAudio, true);
  });
})();
