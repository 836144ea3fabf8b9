// Line: the line of text (line.js's), in the margin or over the screen.
import { lineSpot } from '../line.js';

export function createLine(element) {
  let shownAt = ''; // what the line said, and where, when last placed
  return {
    place(lines, g, screenTop) {
      const wanted = lines.join('\n');
      const key = [wanted, g.width, g.height, g.left, screenTop, g.scale.width].join();
      if (key === shownAt) return;
      shownAt = key;
      if (element.textContent !== wanted) element.textContent = wanted;
      element.classList.remove('over');
      if (wanted === '') return;
      const measure = (width, over) => {
        element.style.width = width + 'px';
        element.classList.toggle('over', over);
        return element.offsetHeight;
      };
      const spot = lineSpot(g, screenTop, measure);
      element.style.transform = `translate(${spot.x}px, ${spot.y}px)`;
    },
  };
}
