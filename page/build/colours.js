// The screen's colours, from the program's facts (facts.json): the normal
// attribute's background and text, and the bright white that is the last
// colour a foreground can be, as CSS writes them (three digits where it
// can). For the shell (assemble.js) and the app's manifest (make_app.js).
'use strict';

function cssColour(rgb) {
  const hex = rgb.toString(16).padStart(6, '0');
  return '#' + (/^(.)\1(.)\2(.)\3$/.test(hex) ? hex[0] + hex[2] + hex[4] : hex);
}

function screenColours({ palette, normal, attribute }) {
  return {
    background: cssColour(palette[(normal >> attribute.backgroundShift) & attribute.background]),
    text: cssColour(palette[normal & attribute.foreground]),
    bright: cssColour(palette[attribute.foreground]),
  };
}

module.exports = { screenColours };
