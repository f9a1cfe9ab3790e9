'use strict';
// The folder's findings beside the live ones, and what an opened script or
// report is, against a small stand-in for the vscode module.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test } = require('node:test');
const { FolderFindings } = require('../folder-findings');
const { ScriptDocuments } = require('../script-documents');

function uri(fsPath) {
  return { scheme: 'file', fsPath, toString: () => `file://${fsPath}` };
}

function fakeVscode() {
  const entries = new Map();
  const log = { languages: [], warnings: [], opened: [], commands: [], shown: [] };
  const vscode = {
    log,
    Uri: { file: uri },
    // As VS Code's own without a bundle: the English text, its {N} filled.
    l10n: { t: (text, ...args) => text.replace(/\{(\d+)\}/g, (_, n) => String(args[Number(n)])) },
    Range: class { constructor(...at) { this.at = at; } },
    Diagnostic: class { constructor(range, message, severity) { Object.assign(this, { range, message, severity }); } },
    DiagnosticSeverity: { Error: 0, Warning: 1 },
    workspace: {
      textDocuments: [],
      openTextDocument: async (at, options) => {
        log.opened.push([at.fsPath, options]);
        return { uri: at, languageId: 'plaintext', encoding: options.encoding, isDirty: false };
      },
    },
    window: {
      showWarningMessage: async (text, ...choices) => {
        log.warnings.push(text);
        return vscode.answer === undefined ? undefined : choices[vscode.answer];
      },
      showTextDocument: async (document) => log.shown.push(document.uri.fsPath),
      showErrorMessage: (text) => log.warnings.push(text),
    },
    commands: { executeCommand: async (name) => log.commands.push(name) },
    languages: {
      setTextDocumentLanguage: async (document, languageId) => {
        log.languages.push([path.basename(document.uri.fsPath), languageId]);
        return { ...document, languageId };
      },
      createDiagnosticCollection: () => ({
        set: (at, diagnostics) => entries.set(at.toString(), { at, diagnostics }),
        delete: (at) => entries.delete(at.toString()),
        has: (at) => entries.has(at.toString()),
        forEach: (f) => [...entries.values()].forEach((e) => f(e.at, e.diagnostics)),
        dispose: () => entries.clear(),
      }),
    },
  };
  vscode.found = (fsPath) => (entries.get(uri(fsPath).toString()) || { diagnostics: [] }).diagnostics
    .map((d) => `${d.code} ${d.range.at.join(',')} ${d.message}`);
  return vscode;
}

const finding = (file, line, startColumn, endColumn, code) =>
  ({ path: file, line, startColumn, endColumn, severity: 'error', code, text: `${code} here` });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// /g/live.txt is open and the server checks it; /g/other.txt is open and
// it does not; /g/shut.txt is not open.
function folderSetup(rechecks) {
  const vscode = fakeVscode();
  const live = { uri: uri('/g/live.txt') };
  vscode.workspace.textDocuments.push(live, { uri: uri('/g/other.txt') });
  const calls = [];
  const findings = new FolderFindings(vscode, {
    isLive: (document) => document.uri.fsPath === '/g/live.txt',
    recheck: async (file) => {
      calls.push(file);
      return rechecks(file);
    },
  });
  findings.show('/g', ['.txt'], [
    finding('live.txt', 2, 1, 3, 'SC4'),
    finding('other.txt', 3, 0, 0, 'SC2'),
    finding('shut.txt', 5, 2, 0, 'SC1'),
    finding('/elsewhere/x.txt', 1, 1, 2, 'SC3'),
  ]);
  return { vscode, findings, calls, live };
}

test('folder findings: code and range, and none where the live ones are', () => {
  const { vscode } = folderSetup(() => []);
  assert.deepStrictEqual(vscode.found('/g/live.txt'), []);
  assert.deepStrictEqual(vscode.found('/g/other.txt'), [`SC2 2,0,2,${Number.MAX_SAFE_INTEGER} SC2 here`]);
  assert.deepStrictEqual(vscode.found('/g/shut.txt'), [`SC1 4,1,4,${Number.MAX_SAFE_INTEGER} SC1 here`]);
  assert.deepStrictEqual(vscode.found('/elsewhere/x.txt'), ['SC3 0,0,0,1 SC3 here']);
});

test('folder findings give way on open, and are checked again on a change', async () => {
  const { vscode, findings, calls, live } = folderSetup((file) => (file === '/g/shut.txt'
    ? [finding('/g/shut.txt', 9, 1, 2, 'SC1')] : null));
  findings.opened({ uri: uri('/g/other.txt') });
  assert.strictEqual(vscode.found('/g/other.txt').length, 1, 'the server does not check it: kept');
  findings.show('/g', ['.txt'], [finding('shut.txt', 5, 2, 0, 'SC1')]);
  vscode.workspace.textDocuments.push({ uri: uri('/g/shut.txt') });
  findings.opened({ uri: uri('/g/shut.txt') });
  assert.strictEqual(vscode.found('/g/shut.txt').length, 1);
  vscode.workspace.textDocuments.pop();

  // A burst of events on one file: one run, its findings in place of the old.
  findings.changed(uri('/g/shut.txt'));
  findings.changed(uri('/g/shut.txt'));
  findings.changed(uri('/g/other.txt'));
  findings.changed(uri('/g/notes.md'));
  findings.changed(uri('/h/y.txt'));
  findings.changed(live.uri);
  await pause(400);
  assert.deepStrictEqual(calls.sort(), ['/g/other.txt', '/g/shut.txt']);
  assert.deepStrictEqual(vscode.found('/g/shut.txt'), ['SC1 8,0,8,1 SC1 here']);
  assert.deepStrictEqual(vscode.found('/g/other.txt'), [], 'a failed run drops them');

  // A script of the folder with no findings yet gets its own.
  findings.changed(uri('/g/new.txt'));
  await pause(400);
  assert.deepStrictEqual(calls.slice(-1), ['/g/new.txt']);
  findings.deleted(uri('/g/shut.txt'));
  assert.deepStrictEqual(vscode.found('/g/shut.txt'), []);
  findings.dispose();
});

test('an opened NAME_check.txt is a report beside its script, else a script', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scencheck-documents-'));
  try {
    for (const name of ['a.ks', 'a_check.txt', 'b_check.txt', 'c.txt']) fs.writeFileSync(path.join(dir, name), '');
    const vscode = fakeVscode();
    const documents = new ScriptDocuments(vscode, {
      isScript: (document) => !document.uri.fsPath.endsWith('a_check.txt'),
      isClaimed: (document) => !document.uri.fsPath.endsWith('.md'),
      extensions: () => ['.txt', '.ks'],
    });
    const open = (name, languageId) =>
      documents.opened({ uri: uri(path.join(dir, name)), languageId, encoding: 'shiftjis' });
    await open('a_check.txt', 'scenario');
    await open('b_check.txt', 'scencheck-report');
    await open('c.txt', 'scencheck-report');
    await open('c.txt', 'scenario');
    await open('a.ks', 'plaintext');
    assert.deepStrictEqual(vscode.log.languages,
      [['a_check.txt', 'scencheck-report'], ['b_check.txt', 'scenario'], ['c.txt', 'scenario']]);
    assert.deepStrictEqual(vscode.log.warnings, []);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a claimed file open in another encoding: said once, reopened as Shift-JIS', async () => {
  const vscode = fakeVscode();
  const documents = new ScriptDocuments(vscode, {
    isScript: () => true,
    isClaimed: (document) => !document.uri.fsPath.endsWith('.md'),
    extensions: () => ['.ks'],
  });
  const doc = (fsPath, encoding, isDirty = false) => ({ uri: uri(fsPath), languageId: 'plaintext', encoding, isDirty });
  vscode.answer = 0;
  await documents.opened(doc('/g/a.ks', 'utf8'));
  await documents.opened(doc('/g/a.ks', 'utf8'));
  await documents.opened(doc('/g/b.ks', 'shiftjis'));
  await documents.opened(doc('/g/c.ks', undefined));
  await documents.opened(doc('/g/n.md', 'utf8'));
  await documents.opened(doc('/g/d.ks', 'utf8', true));
  vscode.answer = undefined;
  await documents.opened(doc('/g/e.ks', 'windows1252'));
  assert.strictEqual(vscode.log.warnings.length, 3);
  assert.match(vscode.log.warnings[0], /a\.ks is open as utf8.*Shift-JIS/);
  assert.deepStrictEqual(vscode.log.opened, [['/g/a.ks', { encoding: 'shiftjis' }]]);
  assert.deepStrictEqual(vscode.log.languages, [['a.ks', 'scenario']]);
  // An edited one goes to VS Code's own command, which asks about the edits.
  assert.deepStrictEqual(vscode.log.commands, ['workbench.action.reopenWithEncoding']);
  assert.deepStrictEqual(vscode.log.shown, ['/g/a.ks', '/g/d.ks']);
});
