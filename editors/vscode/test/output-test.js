'use strict';
// What the extension reads from scencheck-all's JSON output and gives it as --ext.
const assert = require('assert');
const { test } = require('node:test');
const { parseOutput, summaryText, runLanguage, extList, findingRange } = require('../scencheck-all-output');

// Lines as `scencheck-all --format jsonl` writes them.
const JSON_OUTPUT = [
  '{"kind":"fault","path":"game/ev01.txt","line":5,"startColumn":1,"endColumn":2,"columnKind":"utf16CodeUnits",'
    + '"severity":"warning","code":"SC1","message":"\'／\' コメントが全角になっています"}',
  '{"kind":"fault","path":"C:\\\\game\\\\ev01.txt","line":13,"startColumn":1,"endColumn":null,'
    + '"columnKind":"utf16CodeUnits","severity":"error","code":"SC4","message":"コマンドの前の行に空白行が存在しています"}\r',
  '{"kind":"encoding","path":"game/ev02.txt","line":null,"startColumn":null,"endColumn":null,'
    + '"columnKind":"utf16CodeUnits","severity":"warning","code":"SC-ENCODING","message":"looks saved as UTF-8"}',
  '{"kind":"not-checked","path":"D:\\\\game: x\\\\ev03.txt","line":null,"startColumn":null,"endColumn":null,'
    + '"columnKind":"utf16CodeUnits","severity":"error","code":"SC-NOT-CHECKED","message":"not checked: cannot be opened"}',
  '{"kind":"mended","path":"game/ev04.txt","line":2,"startColumn":null,"endColumn":null,'
    + '"columnKind":"utf16CodeUnits","severity":"note","code":"SC-MENDED","message":"mended"}',
  'not a record',
  '{"kind":"summary","checked":3,"withFindings":2,"findings":3,"notChecked":1,"mendedScripts":0,"mendedFaults":0}',
  '',
].join('\n');

test('the findings of the JSON lines, and the counts of the last', () => {
  const { findings, summary } = parseOutput(JSON_OUTPUT);
  assert.deepStrictEqual(findings, [
    { path: 'game/ev01.txt', line: 5, startColumn: 1, endColumn: 2, severity: 'warning', code: 'SC1',
      text: "'／' コメントが全角になっています" },
    { path: 'C:\\game\\ev01.txt', line: 13, startColumn: 1, endColumn: 0, severity: 'error', code: 'SC4',
      text: 'コマンドの前の行に空白行が存在しています' },
    { path: 'game/ev02.txt', line: 0, startColumn: 0, endColumn: 0, severity: 'warning', code: 'SC-ENCODING',
      text: 'looks saved as UTF-8' },
    // A path is the record's whole field, whatever colons it holds.
    { path: 'D:\\game: x\\ev03.txt', line: 0, startColumn: 0, endColumn: 0, severity: 'error',
      code: 'SC-NOT-CHECKED', text: 'not checked: cannot be opened' },
  ]);
  assert.strictEqual(summaryText(summary), '3 scripts checked, 2 with findings, 3 findings, 1 not checked');
});

test('the counts in English say one and more apart, in Japanese not', () => {
  const counts = (n) => ({ checked: n, withFindings: n, findings: n, notChecked: n });
  assert.strictEqual(summaryText(counts(0)), '0 scripts checked, 0 with findings, 0 findings, 0 not checked');
  assert.strictEqual(summaryText(counts(1)), '1 script checked, 1 with findings, 1 finding, 1 not checked');
  assert.strictEqual(summaryText(counts(2)), '2 scripts checked, 2 with findings, 2 findings, 2 not checked');
  assert.strictEqual(summaryText(counts(1), 'ja'),
    'チェックしたスクリプト 1 件、指摘のあるスクリプト 1 件、指摘 1 件、チェックできなかったもの 1 件');
});

test('the run speaks VS Code\'s language', () => {
  for (const [vscodeLanguage, expected] of [['ja', 'ja'], ['ja-JP', 'ja'], ['en', 'en'], ['en-US', 'en'],
    ['zh-cn', 'en'], ['', 'en'], [undefined, 'en'], ['jav', 'en']]) {
    assert.strictEqual(runLanguage(vscodeLanguage), expected, String(vscodeLanguage));
  }
});

test('an output cut short has no counts', () => {
  const { findings, summary } = parseOutput(JSON_OUTPUT.split('\n').slice(0, 2).join('\n'));
  assert.strictEqual(findings.length, 2);
  assert.strictEqual(summary, null);
  assert.deepStrictEqual(parseOutput(''), { findings: [], summary: null });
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

test('where a finding goes: its columns, or the whole line, or the first', () => {
  const at = (line, startColumn, endColumn) => findingRange({ line, startColumn, endColumn });
  for (const [finding, expected] of [
    [at(5, 1, 2), { line: 4, start: 0, end: 1 }],
    [at(5, 3, 0), { line: 4, start: 2, end: null }],
    [at(5, 0, 0), { line: 4, start: 0, end: null }],
    [at(0, 0, 0), { line: 0, start: 0, end: null }],
    [at(2, 4, 4), { line: 1, start: 3, end: null }],
  ]) {
    assert.deepStrictEqual(finding, expected);
  }
});

// Against the scencheck-all this build made, when the test is given it: the
// counts read from its JSON Lines say what its own summary line says, and
// there is a finding, with its column and code, for each of its GNU lines.
test('the JSON Lines of a real run say what its GNU lines say', { skip: !process.env.SCENCHECK_ALL }, () => {
  const childProcess = require('child_process');
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scencheck-output-'));
  try {
    fs.writeFileSync(path.join(dir, 'ev01.txt'), 'a\n\n#cmd\n  #cmd\n');
    fs.writeFileSync(path.join(dir, 'ev02.txt'), 'a\n');
    for (const language of ['en', 'ja']) {
      const runAs = (format) => childProcess.spawnSync(process.env.SCENCHECK_ALL,
        ['--no-reports', '--lang', language, '--format', format, '--', dir], { encoding: 'utf8' }).stdout;
      const gnu = runAs('gnu').trim().split('\n');
      const { findings, summary } = parseOutput(runAs('jsonl'));
      assert.deepStrictEqual(parseOutput(runAs('json')), { findings, summary });
      assert.strictEqual(summaryText(summary, language), gnu[gnu.length - 1], language);
      const column = (f) => (f.startColumn > 0 ? `:${f.startColumn}` : '');
      assert.deepStrictEqual(
        findings.map((f) => `${f.path}:${f.line}${column(f)}: ${f.severity}: ${f.text} [${f.code}]`),
        gnu.slice(0, -1));
      assert.ok(findings.length >= 2);
      assert.ok(findings.some((f) => f.endColumn > f.startColumn), 'a finding with an end');
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
