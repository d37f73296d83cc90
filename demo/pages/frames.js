// Shared by the frame benchmark's pages: counts the page's own frames (requestAnimationFrame) and reports
// the count once a second to the portal's request log, where bench/frames.py reads it.
(function () {
  var frames = 0;
  function tick() { frames++; requestAnimationFrame(tick); }
  requestAnimationFrame(tick);
  var page = document.documentElement.dataset.bench || 'frames';
  setInterval(function () {
    fetch('/ztweb/beacon?page=' + page + '&ev=frames&n=' + frames + '&w=' + innerWidth + '&h=' + innerHeight +
          '&vis=' + document.visibilityState + '&at=' + Date.now(), { cache: 'no-store' }).catch(function () {});
  }, 1000);
})();
