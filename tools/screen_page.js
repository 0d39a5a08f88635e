'use strict';
// Shows one screen at a time: the buttons, the arrow keys (Home and End for the first and the
// last) and the address's #N step through them.
(() => {
  const screens = [...document.querySelectorAll('section.screen')];
  const previous = document.getElementById('previous');
  const next = document.getElementById('next');
  const position = document.getElementById('position');
  let current = 0;

  function show(index) {
    if (!screens.length) return;
    current = Math.max(0, Math.min(screens.length - 1, index));
    screens.forEach((screen, i) => { screen.hidden = i !== current; });
    position.textContent = `screen ${current + 1} of ${screens.length}`;
    previous.disabled = current === 0;
    next.disabled = current === screens.length - 1;
    document.body.dataset.screen = String(current + 1);
  }

  function fromAddress() {
    const wanted = /^#([0-9]{1,6})$/.exec(window.location.hash);
    show(wanted ? Number(wanted[1]) - 1 : current);
  }

  previous.addEventListener('click', () => show(current - 1));
  next.addEventListener('click', () => show(current + 1));
  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const step = { ArrowLeft: current - 1, ArrowRight: current + 1, Home: 0, End: screens.length - 1 };
    if (!(event.key in step)) return;
    event.preventDefault();
    show(step[event.key]);
  });
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
})();
