#!/usr/bin/env node
// Builds the character tables of the vertical page layout from the Unicode Character Database
// (Debian package unicode-data):
//
//   VerticalOrientation.txt (UAX #50)  how each character stands in a vertical column: upright (U),
//                                      rotated a quarter turn (R), or in a vertical form of its
//                                      own that stands upright (Tu) or, lacking one, is rotated (Tr)
//   UnicodeData.txt                    the vertical presentation forms (︑ ︒ ﹁ ﹂ …): each
//                                      <vertical> decomposition names the character a form stands
//                                      for; a full-width character (，：！) takes the form of the
//                                      character its <wide> decomposition names
//   LineBreak.txt (UAX #14)            the line-break class of each character, reduced to the
//                                      classes the column breaking tells apart (see kBreakClasses;
//                                      quotation marks by kQuotationByCategory)
//   auxiliary/LineBreakTest.txt        the standard's own test cases: those made only of the
//                                      classes whose rules the column breaking follows exactly
//                                      (ideographs, opening and closing marks, non-starters,
//                                      inseparables, dashes), for the layout's tests
//
// Writes panel/verticaltables.cpp and tests/panel/linebreakcases.h; scripts/make-vertical-tables.sh
// runs this script and clang-format over the output. The same data always gives the same files.
//
// Usage: make-vertical-tables.js [unicode-data folder] [source tree]
//   defaults: /usr/share/unicode and the tree this script stands in.
'use strict';

const fs = require('fs');
const path = require('path');

// UAX #50 orientation -> the layout's enumerator.
const kOrientations = { U: 'kUpright', R: 'kRotated', Tu: 'kUprightForm', Tr: 'kRotatedForm' };

// UAX #14 class -> the layout's break class. Classes the columns of a page do not need to tell
// apart fold into kOther, which breaks on either side as ideographs do: AI (ambiguous, which East
// Asian text sets as ideographs), XX (unassigned and private use: the private-use characters a
// collection uses are ideograph forms), hangul, emoji, SA, SG, RI. Line ends and zero width space
// count as spaces: the page reader has already turned the page's line structure into lines.
const kBreakClasses = {
  OP: 'kOpening',
  CL: 'kClosing', CP: 'kClosing',
  NS: 'kNonStarter', CJ: 'kNonStarter', EX: 'kNonStarter', IS: 'kNonStarter',
  IN: 'kInseparable',
  B2: 'kDash',
  BA: 'kBreakAfter', HY: 'kBreakAfter',
  BB: 'kBreakBefore',
  GL: 'kGlue', WJ: 'kGlue',
  QU: 'kQuotation',
  CM: 'kCombining', ZWJ: 'kCombining',
  SP: 'kSpace', ZW: 'kSpace', BK: 'kSpace', CR: 'kSpace', LF: 'kSpace', NL: 'kSpace',
  AL: 'kAlphanumeric', HL: 'kAlphanumeric', NU: 'kAlphanumeric', PR: 'kAlphanumeric',
  PO: 'kAlphanumeric', SY: 'kAlphanumeric',
};

// The classes whose pair rules the layout's CanBreakBetween follows exactly as UAX #14 does; a
// test case of the standard made only of these checks the layout's breaks. (With spaces, quotes,
// glue or letters the standard's rules look further than one pair.) CJ is resolved to NS, as the
// standard's tests do.
const kExactClasses = new Set(['ID', 'OP', 'CL', 'CP', 'NS', 'CJ', 'EX', 'IS', 'IN', 'B2', 'BA']);

// Quotation marks (QU) may open or close in Western text, so the standard keeps a line from
// breaking on either side of them; in Chinese and Japanese text “ and ‘ open and ” and ’ close.
// The layout takes an initial quotation mark (general category Pi) as opening and a final one
// (Pf) as closing, as CSS's line breaking does for CJK text; the others stay quotations.
const kQuotationByCategory = { Pi: 'kOpening', Pf: 'kClosing' };

const kMaxCodePoint = 0x10ffff;

// Unassigned code points in these ranges default to ID rather than XX (LineBreak.txt's header).
const kIdeographicDefaults = [
  [0x3400, 0x4dbf], [0x4e00, 0x9fff], [0xf900, 0xfaff], [0x20000, 0x2fffd], [0x30000, 0x3fffd],
  [0x1f000, 0x1fafe], [0x1fc00, 0x1fffd],
];

function hex(codePoint, digits = 4) {
  return '0x' + codePoint.toString(16).toUpperCase().padStart(digits, '0');
}

// The ranges of a property file: [first, last, value] in file order.
function readRanges(file) {
  const ranges = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const [codes, value] = line.split(';').map((field) => field.trim());
    const [first, last] = codes.split('..').map((code) => parseInt(code, 16));
    ranges.push([first, last === undefined ? first : last, value]);
  }
  return ranges;
}

// The property of every code point, in a typed array of indexes into values.
function propertyOf(ranges, defaultValue, defaults = []) {
  const values = [defaultValue];
  const index = (value) => {
    let i = values.indexOf(value);
    if (i < 0) i = values.push(value) - 1;
    return i;
  };
  const table = new Uint8Array(kMaxCodePoint + 1);
  for (const [first, last, value] of defaults) table.fill(index(value), first, last + 1);
  for (const [first, last, value] of ranges) table.fill(index(value), first, last + 1);
  return { values, table };
}

// Runs of equal mapped values: [start, value] where each run ends at the next start.
function runs(property, map) {
  const result = [];
  let previous = null;
  for (let codePoint = 0; codePoint <= kMaxCodePoint; ++codePoint) {
    const value = map(property.values[property.table[codePoint]], codePoint);
    if (value !== previous) {
      result.push([codePoint, value]);
      previous = value;
    }
  }
  return result;
}

// The general category of every code point listed in UnicodeData.txt.
function generalCategories(unicodeData) {
  const categories = new Map();
  for (const line of fs.readFileSync(unicodeData, 'utf8').split('\n')) {
    const fields = line.split(';');
    if (fields.length > 2) categories.set(parseInt(fields[0], 16), fields[2]);
  }
  return categories;
}

// base -> vertical presentation form, for the characters that stand in a vertical form (Tu, Tr).
function verticalForms(unicodeData, orientation) {
  const formOf = new Map();
  const wideOf = [];
  for (const line of fs.readFileSync(unicodeData, 'utf8').split('\n')) {
    const fields = line.split(';');
    if (fields.length < 6) continue;
    const codePoint = parseInt(fields[0], 16);
    const decomposition = fields[5].split(' ');
    if (decomposition.length !== 2) continue;  // a tag and one character
    const base = parseInt(decomposition[1], 16);
    // FE33 and FE34 both stand for the low line: the first, the plain one, is its form.
    if (decomposition[0] === '<vertical>' && !formOf.has(base)) formOf.set(base, codePoint);
    else if (decomposition[0] === '<wide>') wideOf.push([codePoint, base]);
  }
  const forms = new Map();
  const takesForm = (codePoint) => {
    const value = orientation.values[orientation.table[codePoint]];
    return value === 'Tu' || value === 'Tr';
  };
  for (const [base, form] of formOf) {
    if (takesForm(base)) forms.set(base, form);
  }
  for (const [wide, base] of wideOf) {
    if (takesForm(wide) && formOf.has(base)) forms.set(wide, formOf.get(base));
  }
  return [...forms].sort((a, b) => a[0] - b[0]);
}

// The standard's test cases made only of the classes the layout follows exactly.
function exactTestCases(testFile, lineBreak) {
  const cases = [];
  for (const raw of fs.readFileSync(testFile, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const codes = line.split(/\s+/).filter((token, i) => i % 2 === 1).map((code) => parseInt(code, 16));
    if (codes.every((code) => kExactClasses.has(lineBreak.values[lineBreak.table[code]])))
      cases.push(line.replace(/\s+/g, ' '));
  }
  return cases;
}

function version(file) {
  const match = fs.readFileSync(file, 'utf8').match(/^# \w+-(\d+\.\d+\.\d+)\.txt/);
  return match ? match[1] : 'unknown';
}

function writeTables(output, unicodeVersion, orientationRuns, breakRuns, forms) {
  const lines = [
    `// Generated by tools/unicode/make-vertical-tables.js from the Unicode ${unicodeVersion} character`,
    "// database (Debian's unicode-data): VerticalOrientation.txt, LineBreak.txt and UnicodeData.txt.",
    '// Do not edit: run scripts/make-vertical-tables.sh.',
    '#include "panel/verticaltables.h"',
    '',
    'namespace varo::vertical {',
    '',
    'using enum Orientation;',
    'using enum BreakClass;',
    '',
    'const OrientationRunTag kOrientationRuns[] = {',
    ...orientationRuns.map(([start, value]) => `    {${hex(start)}, ${value}},`),
    '};',
    'const size_t kOrientationRunCount = std::size(kOrientationRuns);',
    '',
    'const BreakRunTag kBreakRuns[] = {',
    ...breakRuns.map(([start, value]) => `    {${hex(start)}, ${value}},`),
    '};',
    'const size_t kBreakRunCount = std::size(kBreakRuns);',
    '',
    'const VerticalFormTag kVerticalForms[] = {',
    ...forms.map(([base, form]) => `    {${hex(base)}, ${hex(form)}},`),
    '};',
    'const size_t kVerticalFormCount = std::size(kVerticalForms);',
    '',
    '}  // namespace varo::vertical',
  ];
  fs.writeFileSync(output, lines.join('\n') + '\n');
}

function writeTestCases(output, unicodeVersion, cases) {
  const lines = [
    '#pragma once',
    `// Generated by tools/unicode/make-vertical-tables.js from LineBreakTest.txt of Unicode ${unicodeVersion}`,
    "// (Debian's unicode-data): the standard's line-break test cases made only of ideographs, opening",
    '// and closing marks, non-starters, inseparables and dashes. Each holds code points in hex with',
    "// '÷' where a line may break and '×' where it may not. Do not edit: run scripts/make-vertical-tables.sh.",
    '',
    'namespace varo::test {',
    '',
    'inline constexpr const char* kLineBreakCases[] = {',
    ...cases.map((line) => `    "${line}",`),
    '};',
    '',
    '}  // namespace varo::test',
  ];
  fs.writeFileSync(output, lines.join('\n') + '\n');
}

function main() {
  const data = process.argv[2] || '/usr/share/unicode';
  const tree = process.argv[3] || path.join(__dirname, '..', '..');
  const orientationFile = path.join(data, 'VerticalOrientation.txt');
  const lineBreakFile = path.join(data, 'LineBreak.txt');
  const orientation = propertyOf(readRanges(orientationFile), 'R');
  const lineBreak = propertyOf(readRanges(lineBreakFile), 'XX',
                               kIdeographicDefaults.map(([first, last]) => [first, last, 'ID']));
  const unicodeVersion = version(lineBreakFile);
  if (version(orientationFile) !== unicodeVersion)
    throw new Error(`${orientationFile} and ${lineBreakFile} belong to different Unicode versions`);

  const orientationRuns = runs(orientation, (value) => {
    if (!(value in kOrientations)) throw new Error(`unknown vertical orientation ${value}`);
    return kOrientations[value];
  });
  const unicodeData = path.join(data, 'UnicodeData.txt');
  const categories = generalCategories(unicodeData);
  const breakRuns = runs(lineBreak, (value, codePoint) => {
    if (value === 'QU' && kQuotationByCategory[categories.get(codePoint)])
      return kQuotationByCategory[categories.get(codePoint)];
    return kBreakClasses[value] || 'kOther';
  });
  const forms = verticalForms(unicodeData, orientation);
  const cases = exactTestCases(path.join(data, 'auxiliary', 'LineBreakTest.txt'), lineBreak);

  writeTables(path.join(tree, 'panel', 'verticaltables.cpp'), unicodeVersion, orientationRuns, breakRuns, forms);
  writeTestCases(path.join(tree, 'tests', 'panel', 'linebreakcases.h'), unicodeVersion, cases);
  console.log(`Unicode ${unicodeVersion}: ${orientationRuns.length} orientation runs, ${breakRuns.length} break-class ` +
              `runs, ${forms.length} vertical forms, ${cases.length} line-break test cases`);
}

main();
