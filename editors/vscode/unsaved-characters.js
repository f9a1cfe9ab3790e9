'use strict';
// Characters Shift-JIS cannot hold, headed off before a save loses them:
// VS Code writes each as '?' and its API cannot refuse a save, and with
// auto save that happens a second after typing, before a squiggle is seen.
// Typing or pasting such a character warns at once, once a character a
// document; the server's SC-CP932 diagnostics say which characters they
// are, so that the extension and the server never differ. An explicit save
// by keyboard (scencheck.save, bound to Ctrl+S) asks first; a save from the
// menu or by auto save cannot be asked about, since onWillSaveTextDocument
// can neither cancel a save nor wait for an answer.
const vscode = require('vscode');

const CODE = 'SC-CP932';
const SOURCE = 'scencheck';
// The characters the JIS mappings give bytes Windows reads as others: what
// the server's quick fix puts instead.
const TWINS = new Map([
  ['\u301c', '\uff5e'], ['\u2212', '\uff0d'], ['\u2016', '\u2225'], ['\u00a2', '\uffe0'],
  ['\u00a3', '\uffe1'], ['\u00ac', '\uffe2'], ['\u2014', '\u2015'],
]);

function codeOf(diagnostic) {
  const code = diagnostic.code;
  return code && typeof code === 'object' ? code.value : code;
}

// The server's diagnostics of characters the code page lacks in a document.
function lostDiagnostics(uri) {
  return vscode.languages.getDiagnostics(uri).filter((d) => d.source === SOURCE && codeOf(d) === CODE);
}

function named(character) {
  return `${character} (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')})`;
}

function warningText(characters) {
  const list = characters.map(named).join(', ');
  const text = vscode.l10n.t('scencheck: Shift-JIS cannot hold {0}: saving will write ? in its place.', list);
  const twins = characters.filter((c) => TWINS.has(c)).map((c) => `${c} → ${TWINS.get(c)}`);
  if (twins.length === 0) return text;
  return `${text} ${vscode.l10n.t('The quick fix replaces {0}.', twins.join(', '))}`;
}

class UnsavedCharacters {
  constructor() {
    this.inserted = new Map();  // document URI: the non-ASCII characters typed or pasted
    this.warned = new Map();    // document URI: the characters warned of
  }

  changed(event) {
    const key = event.document.uri.toString();
    for (const change of event.contentChanges) {
      for (const character of change.text) {
        if (character.codePointAt(0) < 0x80) continue;
        if (!this.inserted.has(key)) this.inserted.set(key, new Set());
        this.inserted.get(key).add(character);
      }
    }
  }

  // The characters of new diagnostics that were typed or pasted and not yet
  // warned of: a diagnostic's range may lag behind the text by a key, so
  // only a character that was put in counts.
  diagnosed(event) {
    for (const uri of event.uris) {
      const key = uri.toString();
      const inserted = this.inserted.get(key);
      const document = vscode.workspace.textDocuments.find((d) => d.uri.toString() === key);
      if (!inserted || !document) continue;
      if (!this.warned.has(key)) this.warned.set(key, new Set());
      const warned = this.warned.get(key);
      const fresh = [];
      for (const diagnostic of lostDiagnostics(uri)) {
        const character = document.getText(diagnostic.range);
        if (!inserted.has(character) || warned.has(character)) continue;
        warned.add(character);
        fresh.push(character);
      }
      if (fresh.length > 0) vscode.window.showWarningMessage(warningText(fresh));
    }
  }

  closed(document) {
    this.inserted.delete(document.uri.toString());
    this.warned.delete(document.uri.toString());
  }
}

// Each diagnosed character that has a twin, replaced by it where it still stands.
async function replaceTwins(document, diagnostics) {
  const edit = new vscode.WorkspaceEdit();
  for (const diagnostic of diagnostics) {
    const character = document.getText(diagnostic.range);
    if (TWINS.has(character)) edit.replace(document.uri, diagnostic.range, TWINS.get(character));
  }
  return vscode.workspace.applyEdit(edit);
}

// Ctrl+S in a script: a document with characters Shift-JIS cannot hold is
// saved only once the author says so, or once their twins stand in.
async function saveAsked() {
  const editor = vscode.window.activeTextEditor;
  const diagnostics = editor ? lostDiagnostics(editor.document.uri) : [];
  if (diagnostics.length > 0) {
    const characters = [...new Set(diagnostics.map((d) => editor.document.getText(d.range)))];
    const replace = vscode.l10n.t('Replace and Save');
    const anyway = vscode.l10n.t('Save with ?');
    const choices = characters.some((c) => TWINS.has(c)) ? [replace, anyway] : [anyway];
    const choice = await vscode.window.showWarningMessage(warningText(characters), { modal: true }, ...choices);
    if (choice === undefined) return;
    if (choice === replace) await replaceTwins(editor.document, diagnostics);
  }
  await vscode.commands.executeCommand('workbench.action.files.save');
}

function watchUnsavedCharacters(context) {
  const watch = new UnsavedCharacters();
  context.subscriptions.push(
    vscode.workspace.onDidChangeTextDocument((event) => watch.changed(event)),
    vscode.languages.onDidChangeDiagnostics((event) => watch.diagnosed(event)),
    vscode.workspace.onDidCloseTextDocument((document) => watch.closed(document)),
    vscode.commands.registerCommand('scencheck.save', saveAsked));
  return watch;
}

module.exports = { watchUnsavedCharacters, TWINS };
