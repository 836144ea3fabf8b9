// The page as the oldest browsers it runs in meet it (Safari 12.1 above
// all): what they lack is taken away before the page's scripts run, so
// that each fallback of the page is what the tests see. The server puts
// this into any page it serves with `older` in its query.
'use strict';

const OLDER = `<script>
(function () {
  // Safari before 13.1: no Web Animations on elements.
  delete Element.prototype.animate;
  // Safari before 14: no replaceChildren, and a media query is no event target.
  for (const C of [Element, Document, DocumentFragment]) delete C.prototype.replaceChildren;
  MediaQueryList.prototype.addEventListener = undefined;
  MediaQueryList.prototype.removeEventListener = undefined;
  // Safari before 13: no pointer events.
  delete window.PointerEvent;
  delete Element.prototype.onpointerdown;
  delete HTMLElement.prototype.onpointerdown;
})();
</script>`;

// The page's HTML with the older browser's lacks put first in its head.
const older = (html) => html.replace(/<head>/, () => `<head>\n${OLDER}`);

module.exports = { older };
