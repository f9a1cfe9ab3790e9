'use strict';
// The warning at once for characters Shift-JIS cannot hold, and the save
// that asks first, against a stand-in for the vscode module that holds one
// document, its diagnostics and what was shown.
const assert = require('assert');
const Module = require('module');
const { test } = require('node:test');

function fakeVscode() {
  const handlers = {};
  const shown = { warnings: [], commands: [], edits: [] };
  const state = { text: '', diagnostics: [], answer: undefined };
  const uri = { toString: () => 'file:///game/scenario/a.txt' };
  // Ranges of the one line the tests use.
  const document = { uri, getText: (range) => state.text.slice(range.start, range.end) };
  const on = (name) => (handler) => {
    handlers[name] = handler;
    return { dispose() {} };
  };
  const vscode = {
    l10n: { t: (text, ...args) => text.replace(/\{(\d)\}/g, (_, i) => args[i]) },
    languages: {
      getDiagnostics: () => state.diagnostics,
      onDidChangeDiagnostics: on('diagnostics'),
    },
    workspace: {
      textDocuments: [document],
      onDidChangeTextDocument: on('change'),
      onDidCloseTextDocument: on('close'),
      applyEdit: async (edit) => {
        shown.edits.push(...edit.replaced);
        return true;
      },
    },
    window: {
      activeTextEditor: { document },
      showWarningMessage: async (text, ...rest) => {
        shown.warnings.push({ text, modal: rest[0] && rest[0].modal === true });
        return state.answer;
      },
    },
    commands: {
      registerCommand: (name, handler) => on(name)(handler),
      executeCommand: async (name) => shown.commands.push(name),
    },
    WorkspaceEdit: class {
      constructor() { this.replaced = []; }
      replace(_uri, range, text) { this.replaced.push({ range, text }); }
    },
  };
  return { vscode, handlers, shown, state, document };
}

// The module freshly loaded against a new stand-in, watching.
function watching() {
  const fake = fakeVscode();
  const load = Module._load;
  Module._load = function (request, ...rest) {
    return request === 'vscode' ? fake.vscode : load.call(this, request, ...rest);
  };
  try {
    delete require.cache[require.resolve('../unsaved-characters')];
    require('../unsaved-characters').watchUnsavedCharacters({ subscriptions: [] });
  } finally {
    Module._load = load;
  }
  return fake;
}

// The text typed at the end, and the server's diagnostics of it after.
function type(fake, text, lost) {
  fake.state.text += text;
  fake.handlers.change({ document: fake.document, contentChanges: [{ text }] });
  fake.state.diagnostics = lost.map((character) => {
    const start = fake.state.text.indexOf(character);
    return { source: 'scencheck', code: 'SC-CP932', range: { start, end: start + character.length } };
  });
  fake.handlers.diagnostics({ uris: [fake.document.uri] });
}

test('typing a character Shift-JIS cannot hold warns at once, once a character', () => {
  const fake = watching();
  type(fake, 'あ〜', ['〜']);
  type(fake, '〜', ['〜']);
  type(fake, '🍣', ['〜', '🍣']);
  assert.deepStrictEqual(fake.shown.warnings.map((w) => w.text), [
    'scencheck: Shift-JIS cannot hold 〜 (U+301C): saving will write ? in its place. The quick fix replaces 〜 → ～.',
    'scencheck: Shift-JIS cannot hold 🍣 (U+1F363): saving will write ? in its place.',
  ]);
  assert.ok(fake.shown.warnings.every((w) => !w.modal));
});

test('a paste of several warns once for them all; the server decides what counts', () => {
  const fake = watching();
  // ¥ is held by no code page 932 character the server accepts; あ is held.
  type(fake, 'あ−‖¥', ['−', '‖']);
  assert.strictEqual(fake.shown.warnings.length, 1);
  assert.match(fake.shown.warnings[0].text, /cannot hold − \(U\+2212\), ‖ \(U\+2016\):/);
  assert.match(fake.shown.warnings[0].text, /replaces − → －, ‖ → ∥\.$/);
});

test('characters there on open, not typed, and other diagnostics do not warn', () => {
  const fake = watching();
  fake.state.text = '〜';
  fake.state.diagnostics = [
    { source: 'scencheck', code: 'SC-CP932', range: { start: 0, end: 1 } },
    { source: 'scencheck', code: { value: 'SC1' }, range: { start: 0, end: 1 } },
  ];
  fake.handlers.diagnostics({ uris: [fake.document.uri] });
  type(fake, 'あ', ['〜']);
  assert.deepStrictEqual(fake.shown.warnings, []);
});

test('closing the document forgets what it warned of', () => {
  const fake = watching();
  type(fake, '—', ['—']);
  fake.handlers.close(fake.document);
  type(fake, '—', ['—']);
  assert.strictEqual(fake.shown.warnings.length, 2);
});

test('Ctrl+S asks first: cancel saves nothing, replace puts the twins in, then saves', async () => {
  const fake = watching();
  type(fake, '〜🍣', ['〜', '🍣']);
  fake.state.answer = undefined;
  await fake.handlers['scencheck.save']();
  assert.deepStrictEqual(fake.shown.commands, []);
  assert.ok(fake.shown.warnings[fake.shown.warnings.length - 1].modal);
  fake.state.answer = 'Replace and Save';
  await fake.handlers['scencheck.save']();
  assert.deepStrictEqual(fake.shown.edits, [{ range: { start: 0, end: 1 }, text: '～' }]);
  assert.deepStrictEqual(fake.shown.commands, ['workbench.action.files.save']);
});

test('Ctrl+S saves at once when nothing would be lost', async () => {
  const fake = watching();
  type(fake, 'あ', []);
  await fake.handlers['scencheck.save']();
  assert.deepStrictEqual(fake.shown.warnings, []);
  assert.deepStrictEqual(fake.shown.commands, ['workbench.action.files.save']);
});
