// The windows pupils have, and the screen each should get: the size rule's
// table, run by node on the rule alone and by every browser on the page.
// Sizes are CSS pixels of the window at `ratio` device pixels a CSS pixel;
// `screen` is in device pixels.
'use strict';

const WINDOWS = [
  { name: 'a desktop browser', css: [1350, 940], ratio: 1, screen: [1253, 940], crisp: false },
  { name: 'full HD, browser open', css: [1920, 960], ratio: 1, screen: [1280, 960], crisp: false },
  { name: 'full HD 16:10', css: [1920, 1200], ratio: 1, screen: [1440, 1200], crisp: true, factors: [2, 3] },
  { name: 'a Chromebook at 125%', css: [1366, 657], ratio: 1.25, screen: [1094, 821], crisp: false },
  { name: 'a laptop at 100%', css: [1366, 657], ratio: 1, screen: [876, 657], crisp: false },
  { name: 'a 2x screen', css: [1080, 800], ratio: 2, screen: [2160, 1600], crisp: true, factors: [3, 4] },
  { name: 'crisp at twice 720x600', css: [720, 600], ratio: 2, screen: [1440, 1200], crisp: true, factors: [2, 3] },
  { name: 'a tablet, keyboard up', css: [1024, 400], ratio: 2, screen: [1066, 800], crisp: false },
  { name: 'a phone across, keyboard up', css: [844, 160], ratio: 3, screen: [2532, 1899], crisp: false, band: true },
  { name: 'a phone across', css: [844, 390], ratio: 3, screen: [1560, 1170], crisp: false },
  { name: 'a phone upright', css: [390, 750], ratio: 3, screen: [1170, 878], crisp: false, upright: true },
  { name: 'a phone upright, keyboard up', css: [390, 400], ratio: 3, screen: [1170, 878], crisp: false, upright: true },
  { name: 'a short window', css: [800, 200], ratio: 1, screen: [800, 600], crisp: false, band: true },
  { name: 'a small window', css: [500, 300], ratio: 1, screen: [400, 300], crisp: false },
];

module.exports = { WINDOWS };
