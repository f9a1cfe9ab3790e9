'use strict';
// The scencheck client: scencheck-all --lsp checks the open scripts, and two
// commands run the whole check of a folder and the server's mend of a script.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { parseOutput, summaryText, runLanguage, extList, reportPattern } = require('./scencheck-all-output');
const session = require('./server-session');

const LANGUAGE = 'scenario';
const REPORT_LANGUAGE = 'scencheck-report';
const FIX_ALL = 'source.fixAll.scencheck';
const DEFAULT_FILES = ['**/scenario/**/*.txt'];

let context;
let client;
let folderFindings;

function filePatterns() {
  const patterns = vscode.workspace.getConfiguration('scencheck').get('files');
  return Array.isArray(patterns) && patterns.length > 0 ? patterns : DEFAULT_FILES;
}

// The setting's scencheck-all, or the one the extension ships.
function serverPath() {
  const configured = vscode.workspace.getConfiguration('scencheck.server').get('path');
  if (configured) return configured;
  const name = process.platform === 'win32' ? 'scencheck-all.exe' : 'scencheck-all';
  return context.asAbsolutePath(path.join('bin', name));
}

function startClient() {
  const command = serverPath();
  if (!fs.existsSync(command)) {
    vscode.window.showErrorMessage(vscode.l10n.t(
      'scencheck: {0} not found: set scencheck.server.path to a scencheck-all that has --lsp.', command));
    session.setServerState('stopped');
    return;
  }
  // The server's texts in VS Code's display language, whatever locale the
  // client library reports.
  const args = ['--lsp', '--lang', runLanguage(vscode.env.language)];
  client = new LanguageClient(
    'scencheck',
    'scencheck',
    session.serverOptions(command, args),
    {
      documentSelector: filePatterns().map((pattern) => ({ scheme: 'file', language: LANGUAGE, pattern }))
        .concat([{ scheme: 'untitled', language: LANGUAGE }]),
      outputChannel: session.outputChannel(),
    });
  session.watchClient(client);
  client.start().catch((error) => {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: the language server did not start: {0}', error.message));
  });
}

async function restartClient() {
  const old = client;
  client = undefined;
  if (old) await old.stop().catch(() => {});
  startClient();
}

// A pattern other than the built-in ones gets the language, and its reports
// theirs, through files.associations, where the setting was set (user or
// workspace); where it was not, entries of ours that remain go.
async function syncAssociations() {
  const files = vscode.workspace.getConfiguration('scencheck').inspect('files');
  const associations = vscode.workspace.getConfiguration('files').inspect('associations');
  const targets = [
    [vscode.ConfigurationTarget.Global, files.globalValue, associations.globalValue],
    [vscode.ConfigurationTarget.Workspace, files.workspaceValue, associations.workspaceValue],
  ];
  for (const [target, patterns, current] of targets) {
    if (target === vscode.ConfigurationTarget.Workspace && !vscode.workspace.workspaceFolders) continue;
    const next = {};
    for (const [pattern, language] of Object.entries(current || {})) {
      if (language !== LANGUAGE && language !== REPORT_LANGUAGE) next[pattern] = language;
    }
    for (const pattern of Array.isArray(patterns) ? patterns : []) {
      next[pattern] = LANGUAGE;
      const report = reportPattern(pattern);
      if (report) next[report] = REPORT_LANGUAGE;
    }
    if (JSON.stringify(next) === JSON.stringify(current || {})) continue;
    const value = Object.keys(next).length > 0 ? next : undefined;
    await vscode.workspace.getConfiguration('files').update('associations', value, target);
  }
}

function syncAssociationsOrSay() {
  return syncAssociations().catch((error) => {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: cannot set files.associations: {0}', error.message));
  });
}

function pickFolder() {
  const folders = vscode.workspace.workspaceFolders || [];
  if (folders.length <= 1) return Promise.resolve(folders[0]);
  return vscode.window.showWorkspaceFolderPick({ placeHolder: vscode.l10n.t('The folder to check') });
}

// Runs scencheck-all on the folder, writing nothing beside the scripts, and
// gives its findings to the Problems panel.
async function checkWorkspaceFolder() {
  const folder = await pickFolder();
  if (!folder) {
    vscode.window.showInformationMessage(vscode.l10n.t('scencheck: open a folder first.'));
    return;
  }
  const root = folder.uri.fsPath;
  const language = runLanguage(vscode.env.language);
  const args = ['--no-reports', '--lang', language, '--format', 'json'];
  const exts = extList(filePatterns());
  if (exts) args.push('--ext', exts);
  args.push('--', root);
  const result = await vscode.window.withProgress(
    { location: vscode.ProgressLocation.Notification, title: vscode.l10n.t('scencheck: checking {0}', folder.name) },
    () => run(serverPath(), args, root));
  if (result.error) {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: cannot run {0}: {1}', serverPath(), result.error.message));
    return;
  }
  const output = parseOutput(result.stdout);
  const byFile = new Map();
  for (const finding of output.findings) {
    const file = path.resolve(root, finding.path);
    const line = Math.max(finding.line - 1, 0);
    const diagnostic = new vscode.Diagnostic(
      new vscode.Range(line, 0, line, Number.MAX_SAFE_INTEGER),
      finding.text,
      finding.severity === 'error' ? vscode.DiagnosticSeverity.Error : vscode.DiagnosticSeverity.Warning);
    diagnostic.source = 'scencheck-all';
    if (!byFile.has(file)) byFile.set(file, []);
    byFile.get(file).push(diagnostic);
  }
  folderFindings.clear();
  for (const [file, diagnostics] of byFile) folderFindings.set(vscode.Uri.file(file), diagnostics);
  const summary = output.summary ? summaryText(output.summary, language) : '';
  if (result.code === 2 && byFile.size === 0) {
    vscode.window.showErrorMessage(`scencheck: ${result.stderr.trim() || summary}`);
  } else {
    vscode.window.showInformationMessage(`scencheck: ${summary}`);
  }
}

// { code, stdout, stderr } of the finished program, or { error } if it
// could not be started.
function run(command, args, cwd) {
  return new Promise((resolve) => {
    const child = childProcess.spawn(command, args, { cwd, windowsHide: true });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', (error) => resolve({ error }));
    child.on('close', (code) => resolve({
      code,
      stdout: Buffer.concat(out).toString('utf8'),
      stderr: Buffer.concat(err).toString('utf8'),
    }));
  });
}

// Applies the server's whole mend of the script in the editor, as a save
// with "editor.codeActionsOnSave": { "source.fixAll.scencheck": "explicit" } does.
async function mendScript() {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.languageId !== LANGUAGE) {
    vscode.window.showInformationMessage(vscode.l10n.t('scencheck: open a scenario script first.'));
    return;
  }
  const document = editor.document;
  const whole = new vscode.Range(0, 0, document.lineCount, 0);
  const actions = await vscode.commands.executeCommand(
    'vscode.executeCodeActionProvider', document.uri, whole, FIX_ALL, 1) || [];
  const action = actions.find((a) => a.kind && a.kind.value === FIX_ALL);
  if (!action) {
    vscode.window.showInformationMessage(vscode.l10n.t('scencheck: nothing to mend.'));
    return;
  }
  if (action.edit && !(await vscode.workspace.applyEdit(action.edit))) {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: the mend could not be applied.'));
    return;
  }
  if (action.command) {
    await vscode.commands.executeCommand(action.command.command, ...(action.command.arguments || []));
  }
}

function activate(extensionContext) {
  context = extensionContext;
  folderFindings = vscode.languages.createDiagnosticCollection('scencheck-all');
  session.createSessionViews(context);
  context.subscriptions.push(
    folderFindings,
    vscode.commands.registerCommand('scencheck.checkWorkspaceFolder', checkWorkspaceFolder),
    vscode.commands.registerCommand('scencheck.mendScript', mendScript),
    vscode.commands.registerCommand('scencheck.restartServer', restartClient),
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (event.affectsConfiguration('scencheck.files')) await syncAssociationsOrSay();
      if (event.affectsConfiguration('scencheck.files') || event.affectsConfiguration('scencheck.server.path')) {
        await restartClient();
      }
    }));
  syncAssociationsOrSay();
  startClient();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
