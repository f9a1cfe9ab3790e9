// The problem matchers of examples/vscode/tasks.json against what
// scencheck-all writes: a line with a line number, its column where it is
// known, goes to the first matcher only, a finding about a whole file (an
// encoding warning, a script or folder not checked) to the second only, as
// "kind": "file"; each with its code, the text without it; the summary to
// neither. Node's regular expressions are VS Code's.
//   node tasks_matchers.js TASKS_JSON SCENCHECK_ALL WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const [tasksFile, tool, work] = process.argv.slice(2);
// tasks.json is JSON with comments; ours are whole lines.
const text = fs.readFileSync(tasksFile, 'utf8').split('\n').filter((l) => !/^\s*\/\//.test(l)).join('\n');
const matchers = JSON.parse(text).tasks[0].problemMatcher;
const [byLine, byFile] = matchers.map((m) => ({ ...m.pattern, re: new RegExp(m.pattern.regexp) }));

fs.rmSync(work, { recursive: true, force: true });
const game = path.join(work, 'game');
const ks = path.join(work, 'ks scripts');
fs.mkdirSync(game, { recursive: true });
fs.mkdirSync(ks);
fs.writeFileSync(path.join(game, 'a b.txt'), '// x\r\n  #bg 01\r\n');
fs.writeFileSync(path.join(game, 'u.txt'), '\xef\xbb\xbf#bg\n', 'latin1');
// A full-width '＃' (0x81 0x94) past the check's first piece of a long line:
// its column is not known.
fs.writeFileSync(path.join(game, 'v.txt'), Buffer.concat([Buffer.alloc(1022, 'x'), Buffer.from([0x81, 0x94, 0x61, 0x0d, 0x0a])]));
fs.writeFileSync(path.join(ks, 'x.ks'), '#bg\r\n');
const missing = path.join(work, 'missing.txt');
const run = spawnSync(tool, ['--no-reports', '--lang', 'ja', game, ks, missing], { encoding: 'utf8' });
const lines = run.stdout.split('\n').filter((l) => l !== '');

let failed = 0;
function expect(ok, what) {
  if (!ok) {
    console.error('FAIL: ' + what);
    failed = 1;
  }
}
const expected = [
  // [file, line or 0, column or undefined, severity, code]: the order
  // scencheck-all lists them in
  [path.join(game, 'a b.txt'), 2, '1', 'error', 'SC4'],
  [path.join(game, 'u.txt'), 0, undefined, 'warning', 'SC-ENCODING'],
  [path.join(game, 'v.txt'), 1, undefined, 'error', 'SC3'],
  [ks, 0, undefined, 'error', 'SC-NOT-CHECKED'],
  [missing, 0, undefined, 'error', 'SC-NOT-CHECKED'],
];
expect(lines.length === expected.length + 1, 'lines: ' + JSON.stringify(lines));
expected.forEach(([file, line, column, severity, code], i) => {
  const shown = lines[i] || '';
  const l = shown.match(byLine.re);
  const f = shown.match(byFile.re);
  if (line > 0) {
    expect(l && l[byLine.file] === file && l[byLine.line] === String(line) && l[byLine.column] === column &&
           l[byLine.severity] === severity && l[byLine.code] === code && !l[byLine.message].includes('['),
           'by line: ' + shown);
    expect(!f, 'the file matcher takes a line with a number: ' + shown);
  } else {
    expect(f && f[byFile.file] === file && f[byFile.severity] === severity && f[byFile.code] === code &&
           f[byFile.message] !== '' && !f[byFile.message].includes('['),
           'by file: ' + shown);
    expect(!l, 'the line matcher takes a line without a number: ' + shown);
  }
});
const summary = lines[lines.length - 1] || '';
expect(!byLine.re.test(summary) && !byFile.re.test(summary), 'a matcher takes the summary: ' + summary);
expect(byFile.kind === 'file' && byLine.kind === undefined, 'kinds');
process.exit(failed);
