'use strict';
// The findings of "Check Workspace Folder" in the Problems panel, kept one
// set with the language server's: a script the server checks shows the
// server's findings alone, and one it does not is checked again when it is
// saved, closed or changed on disk, so that no finding stays on an old line.
const path = require('path');
const { findingRange } = require('./scencheck-all-output');

const SOURCE = 'scencheck-all';
const RECHECK_DELAY_MS = 300;

// Whether a path lies in a folder (or is it), case ignored where the
// system ignores it.
function isInside(file, folder) {
  const fold = (p) => (process.platform === 'win32' ? p.toLowerCase() : p);
  const relative = path.relative(fold(folder), fold(file));
  return relative === '' || (!relative.startsWith('..') && !path.isAbsolute(relative));
}

class FolderFindings {
  // isLive(document): whether the language server checks it; recheck(file):
  // a promise of the findings of that one file, or null when the run failed.
  constructor(vscode, { isLive, recheck }) {
    this.vscode = vscode;
    this.isLive = isLive;
    this.recheck = recheck;
    this.collection = vscode.languages.createDiagnosticCollection(SOURCE);
    this.roots = new Map(); // folder checked -> the extensions it checked
    this.timers = new Map();
  }

  dispose() {
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
    this.collection.dispose();
  }

  // The findings of a whole run on root, by file, in place of the ones the
  // last run there gave. extensions: the run's --ext, as [".txt", ...].
  show(root, extensions, findings) {
    this.roots.set(root, extensions);
    this.collection.forEach((uri) => {
      if (isInside(uri.fsPath, root)) this.collection.delete(uri);
    });
    const byFile = new Map();
    for (const finding of findings) {
      const file = path.resolve(root, finding.path);
      if (!byFile.has(file)) byFile.set(file, []);
      byFile.get(file).push(finding);
    }
    for (const [file, ofFile] of byFile) this.place(this.vscode.Uri.file(file), ofFile);
  }

  place(uri, findings) {
    const document = this.openDocument(uri);
    if (findings.length === 0 || (document && this.isLive(document))) {
      this.collection.delete(uri);
    } else {
      this.collection.set(uri, findings.map((finding) => this.diagnostic(finding)));
    }
  }

  diagnostic(finding) {
    const { Diagnostic, DiagnosticSeverity, Range } = this.vscode;
    const { line, start, end } = findingRange(finding);
    const diagnostic = new Diagnostic(
      new Range(line, start, line, end === null ? Number.MAX_SAFE_INTEGER : end),
      finding.text,
      finding.severity === 'error' ? DiagnosticSeverity.Error : DiagnosticSeverity.Warning);
    diagnostic.source = SOURCE;
    if (finding.code) diagnostic.code = finding.code;
    return diagnostic;
  }

  openDocument(uri) {
    const key = uri.toString();
    return this.vscode.workspace.textDocuments.find((document) => document.uri.toString() === key);
  }

  // The live findings take over from the folder's.
  opened(document) {
    if (this.isLive(document)) this.collection.delete(document.uri);
  }

  // Saved, closed, or changed on disk: a file the server does not check
  // now is checked again, a moment later, once for a burst of events.
  changed(uri) {
    const document = this.openDocument(uri);
    if (document && this.isLive(document)) {
      this.collection.delete(uri);
      return;
    }
    if (!this.inScope(uri)) return;
    const key = uri.toString();
    clearTimeout(this.timers.get(key));
    this.timers.set(key, setTimeout(() => {
      this.timers.delete(key);
      this.checkAgain(uri);
    }, RECHECK_DELAY_MS));
  }

  deleted(uri) {
    this.collection.delete(uri);
  }

  // A file with folder findings, or one a folder's run would check.
  inScope(uri) {
    if (uri.scheme !== 'file') return false;
    if (this.collection.has(uri)) return true;
    const file = uri.fsPath;
    for (const [root, extensions] of this.roots) {
      if (!isInside(file, root)) continue;
      const ext = path.extname(file).toLowerCase();
      if ((extensions || ['.txt']).includes(ext)) return true;
    }
    return false;
  }

  async checkAgain(uri) {
    const findings = await this.recheck(uri.fsPath);
    const document = this.openDocument(uri);
    if (findings === null || (document && this.isLive(document))) {
      this.collection.delete(uri);
      return;
    }
    this.place(uri, findings);
  }
}

module.exports = { FolderFindings, isInside };
