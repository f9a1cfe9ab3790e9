'use strict';
// What the extension reads from scencheck-all's output and gives it as --ext.
const assert = require('assert');
const { test } = require('node:test');
const { parseFindings, extList, reportPattern } = require('../scencheck-all-output');

test('findings of each kind of line, and the summary is none', () => {
  const output = [
    "game/ev01.txt:5: warning: '／' コメントが全角になっています",
    'C:\\game\\ev01.txt:13: error: コマンドの前の行に空白行が存在しています\r',
    'game/ev02.txt: warning: looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted',
    'D:\\game\\ev03.txt: error: not checked: cannot be opened',
    '3 scripts checked, 2 with findings, 3 findings, 1 not checked',
    '',
  ].join('\n');
  assert.deepStrictEqual(parseFindings(output), [
    { path: 'game/ev01.txt', line: 5, severity: 'warning', text: "'／' コメントが全角になっています" },
    { path: 'C:\\game\\ev01.txt', line: 13, severity: 'error', text: 'コマンドの前の行に空白行が存在しています' },
    { path: 'game/ev02.txt', line: 0, severity: 'warning',
      text: 'looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted' },
    { path: 'D:\\game\\ev03.txt', line: 0, severity: 'error', text: 'not checked: cannot be opened' },
  ]);
});

test('--ext from the patterns, or none when one has no extension', () => {
  for (const [patterns, expected] of [
    [['**/scenario/**/*.txt'], '.txt'],
    [['a/**/*.TXT', 'b/*.ks', 'c/*.txt'], '.txt,.ks'],
    [['**/*.{txt,ks}'], '.txt,.ks'],
    [['**/scenario/**'], null],
    [['**/*.txt', 'story/ev01'], null],
  ]) {
    assert.strictEqual(extList(patterns), expected, patterns.join(' '));
  }
});

test('the reports of a pattern', () => {
  for (const [pattern, expected] of [
    ['**/scenario/**/*.txt', '**/scenario/**/*_check.txt'],
    ['**/*.{txt,ks}', '**/*_check.{txt,ks}'],
    ['story/ev01.txt', null],
  ]) {
    assert.strictEqual(reportPattern(pattern), expected, pattern);
  }
});
