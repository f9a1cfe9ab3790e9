'use strict';
// Which files scencheck.files makes scripts and reports: the globs that
// files.associations and the document selector get, and the report rule.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test } = require('node:test');
const {
  scriptGlobs, reportGlob, associationEntries, mergeAssociations, reportStem, isReport,
} = require('../script-patterns');

test('a pattern with a / is its folder\'s; one without, or led by **/, holds anywhere', () => {
  for (const [patterns, folders, expected] of [
    [['story/**/*.ks'], ['/home/me/game'], ['/home/me/game/story/**/*.ks']],
    [['story/**/*.ks'], ['/a', '/b/'], ['/a/story/**/*.ks', '/b/story/**/*.ks']],
    [['./story/*.ks', '/story/*.ks'], ['/a'], ['/a/story/*.ks']],
    [['*.ks', '**/scenario/**/*.txt'], ['/a'], ['**/*.ks', '**/scenario/**/*.txt']],
    // A relative pattern means nothing without its folder.
    [['story/**/*.ks', '*.ks'], [], ['**/*.ks']],
    [['story/*.ks'], ['c:\\game\\シナリオ'], ['c:/game/シナリオ/story/*.ks']],
    // The folder's own name is literal, whatever a glob makes of it.
    [['s/*.ks'], ['/g [v2]/{x}*?'], ['/g [[]v2[]]/[{]x[}][*][?]/s/*.ks']],
    [['', 7, 'story/*.ks'], ['/a'], ['/a/story/*.ks']],
    ['not a list', ['/a'], []],
  ]) {
    assert.deepStrictEqual(scriptGlobs(patterns, folders), expected, JSON.stringify([patterns, folders]));
  }
});

// scencheck names the report of NAME.EXT NAME_check.txt, whatever EXT is.
test('the reports of a pattern', () => {
  for (const [pattern, expected] of [
    ['**/scenario/**/*.txt', '**/scenario/**/*_check.txt'],
    ['/a/story/**/*.ks', '/a/story/**/*_check.txt'],
    ['**/*.{txt,ks}', '**/*_check.txt'],
    ['/a/story/ev01.ks', '/a/story/ev01_check.txt'],
    ['/a/story/**', '/a/story/**/*_check.txt'],
    ['/a/story/*', '/a/story/*_check.txt'],
  ]) {
    assert.strictEqual(reportGlob(pattern), expected, pattern);
  }
});

test('associations: ours made anew, the author\'s own kept', () => {
  const ours = associationEntries(['/a/story/*.ks', '**/*.txt'], 'scenario', 'scencheck-report');
  assert.deepStrictEqual(ours, {
    '/a/story/*.ks': 'scenario',
    '/a/story/*_check.txt': 'scencheck-report',
    '**/*.txt': 'scenario',
    '**/*_check.txt': 'scencheck-report',
  });
  const current = { '*.md': 'markdown', 'old/*.ks': 'scenario', 'old/*_check.txt': 'scencheck-report' };
  assert.deepStrictEqual(mergeAssociations(current, { 'new/*.ks': 'scenario' }, ['scenario', 'scencheck-report']),
    { '*.md': 'markdown', 'new/*.ks': 'scenario' });
  assert.deepStrictEqual(mergeAssociations(undefined, {}, ['scenario']), {});
});

test('a NAME_check.txt is a report only beside its script', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scencheck-reports-'));
  try {
    for (const name of ['a.ks', 'a_check.txt', 'b_check.txt', 'c_check.ks', 'd.txt', 'D_CHECK.TXT', 'e.md',
      'e_check.txt', 'F.ks', 'f_check.txt', 'g.KS', 'g_check.txt']) {
      fs.writeFileSync(path.join(dir, name), '');
    }
    for (const [name, extensions, expected] of [
      ['a_check.txt', ['.txt', '.ks'], true],
      ['b_check.txt', ['.txt', '.ks'], false],
      ['c_check.ks', ['.txt', '.ks'], false],
      ['D_CHECK.TXT', ['.txt'], false],
      ['e_check.txt', ['.txt', '.ks'], false],
      ['e_check.txt', null, true],
      ['f_check.txt', ['.ks'], false],
      ['g_check.txt', ['.ks'], true],
      ['a.ks', ['.ks'], false],
      ['a_check.txt', ['.txt'], false],
    ]) {
      assert.strictEqual(isReport(path.join(dir, name), extensions), expected, `${name} ${extensions}`);
    }
    assert.strictEqual(isReport(path.join(dir, 'gone', 'a_check.txt'), null), false);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.strictEqual(reportStem('/x/ev01_Check.Txt'), 'ev01');
  assert.strictEqual(reportStem('/x/_check.txt'), null);
});
