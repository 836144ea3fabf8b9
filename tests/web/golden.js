// The model's golden screens (tests/data/*.golden, written by the C++
// tests' testkit/golden.h): the rows of characters, a blank line, the rows
// of attributes in hex. The page's cells are laid out the same way here, so
// a difference shows as the two pictures.
'use strict';
const fs = require('fs');
const path = require('path');
const { facts } = require('./program.js');

const DATA = path.join(__dirname, '..', 'data');

function golden(name) {
  return fs.readFileSync(path.join(DATA, name), 'utf8');
}

// `cells` has ch and attr (the model's full width a row, whatever the
// mode), cols; `chars` the character of each code page byte.
function picture(cells, chars) {
  const { rows: ROWS, cols: WIDTH } = facts;
  const rows = [];
  for (let r = 0; r < ROWS; r++) {
    let row = '';
    for (let c = 0; c < cells.cols; c++) row += chars[cells.ch[r * WIDTH + c]];
    rows.push(row + '\n');
  }
  rows.push('\n');
  for (let r = 0; r < ROWS; r++) {
    let row = '';
    for (let c = 0; c < cells.cols; c++) row += cells.attr[r * WIDTH + c].toString(16).toUpperCase().padStart(2, '0');
    rows.push(row + '\n');
  }
  return rows.join('');
}

module.exports = { golden, picture };
