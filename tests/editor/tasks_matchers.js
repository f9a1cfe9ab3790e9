// The problem matchers of examples/vscode/tasks.json against what
// scencheck-all writes: a line with a line number goes to the first
// matcher only, a finding about a whole file (an encoding warning, a
// script or folder not checked) to the second only, as "kind": "file";
// the summary to neither. Node's regular expressions are VS Code's.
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
  // [file, line or 0, severity]: the order scencheck-all lists them in
  [path.join(game, 'a b.txt'), 2, 'error'],
  [path.join(game, 'u.txt'), 0, 'warning'],
  [ks, 0, 'error'],
  [missing, 0, 'error'],
];
expect(lines.length === expected.length + 1, 'lines: ' + JSON.stringify(lines));
expected.forEach(([file, line, severity], i) => {
  const shown = lines[i] || '';
  const l = shown.match(byLine.re);
  const f = shown.match(byFile.re);
  if (line > 0) {
    expect(l && l[byLine.file] === file && l[byLine.line] === String(line) && l[byLine.severity] === severity,
           'by line: ' + shown);
    expect(!f, 'the file matcher takes a line with a number: ' + shown);
  } else {
    expect(f && f[byFile.file] === file && f[byFile.severity] === severity && f[byFile.message] !== '',
           'by file: ' + shown);
    expect(!l, 'the line matcher takes a line without a number: ' + shown);
  }
});
const summary = lines[lines.length - 1] || '';
expect(!byLine.re.test(summary) && !byFile.re.test(summary), 'a matcher takes the summary: ' + summary);
expect(byFile.kind === 'file' && byLine.kind === undefined, 'kinds');
process.exit(failed);
