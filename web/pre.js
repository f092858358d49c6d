// Runs before the game's main in the page (linked in with --pre-js).

// Stored settings: /data is the page's IndexedDB. It is read in before main runs, so the
// game opens its settings file as if from disk; each save writes it back
// (engine/storage/settings_store.cpp).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('ricoshot-stored-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('ricoshot: the stored data could not be read from the browser: ' + err);
    removeRunDependency('ricoshot-stored-data');
  });
});

// Browsers start sound only after the player touches the page. SDL resumes its audio
// context on the first touchstart, mousedown or key, but phone browsers count only a
// touch's end as the player's gesture, so it is resumed then too.
(function () {
  var kinds = ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'];
  function resume() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;  // no sound device yet: try again at the next touch
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state !== 'suspended') kinds.forEach(function (k) { window.removeEventListener(k, resume, true); });
  }
  kinds.forEach(function (k) { window.addEventListener(k, resume, true); });
})();
