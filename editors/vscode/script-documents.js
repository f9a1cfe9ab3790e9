'use strict';
// What an opened file that scencheck.files claims is: a script or the
// report beside one (by the rule of script-patterns.js, which no glob can
// say), and whether VS Code read it as the Shift-JIS it is. A script read
// in another encoding shows mojibake and is saved in that encoding: the
// author is told, and offered to reopen it as Shift-JIS.
const path = require('path');
const { isReport } = require('./script-patterns');

const SCRIPT = 'scenario';
const REPORT = 'scencheck-report';
const SHIFT_JIS = 'shiftjis';

class ScriptDocuments {
  // isScript(document), isClaimed(document): whether its path matches the
  // scripts' globs, or those or the reports'; extensions(document): the
  // script extensions of its folder's patterns ([".txt", ...] or null).
  constructor(vscode, { isScript, isClaimed, extensions }) {
    this.vscode = vscode;
    this.isScript = isScript;
    this.isClaimed = isClaimed;
    this.extensions = extensions;
    this.warned = new Set();
  }

  async opened(document) {
    if (document.uri.scheme !== 'file' || !this.isClaimed(document)) return;
    let settled = document;
    if (document.languageId === SCRIPT || document.languageId === REPORT) {
      settled = await this.setLanguage(document, this.languageOf(document));
    }
    await this.checkEncoding(settled);
  }

  // A NAME_check.txt with its script beside it is a report; any other file
  // the scripts' globs match is a script; one only the reports' match
  // stays a report, never checked.
  languageOf(document) {
    if (isReport(document.uri.fsPath, this.extensions(document))) return REPORT;
    return this.isScript(document) ? SCRIPT : REPORT;
  }

  async setLanguage(document, language) {
    if (document.languageId === language) return document;
    try {
      return await this.vscode.languages.setTextDocumentLanguage(document, language);
    } catch (e) {
      return document;
    }
  }

  // Said once a file a session: VS Code older than the encoding API
  // (document.encoding) cannot tell, and nothing is said.
  async checkEncoding(document) {
    const encoding = document.encoding;
    const key = document.uri.toString();
    if (typeof encoding !== 'string' || encoding === SHIFT_JIS || this.warned.has(key)) return;
    this.warned.add(key);
    const name = path.basename(document.uri.fsPath);
    const { l10n, window } = this.vscode;
    const reopen = l10n.t('Reopen as Shift-JIS');
    const choice = await window.showWarningMessage(
      // One literal: it is the bundle's key.
      l10n.t('scencheck: {0} is open as {1}, but scencheck.files makes it a Shift-JIS script: its Japanese text shows garbled, and saving it would write it as {1}.', name, encoding),
      reopen);
    if (choice === reopen) await this.reopen(document);
  }

  // An edited document cannot be read again without losing the edits:
  // VS Code's own Reopen with Encoding asks about them.
  async reopen(document) {
    const { window, workspace, commands } = this.vscode;
    try {
      if (document.isDirty) {
        await window.showTextDocument(document);
        await commands.executeCommand('workbench.action.reopenWithEncoding');
        return;
      }
      const reopened = await workspace.openTextDocument(document.uri, { encoding: SHIFT_JIS });
      const settled = await this.setLanguage(reopened, this.languageOf(reopened));
      await window.showTextDocument(settled);
    } catch (error) {
      window.showErrorMessage(this.vscode.l10n.t('scencheck: cannot reopen {0} as Shift-JIS: {1}',
        document.uri.fsPath, error.message));
    }
  }
}

module.exports = { ScriptDocuments, SCRIPT, REPORT };
