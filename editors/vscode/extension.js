'use strict';
// The scencheck client: scencheck-all --lsp checks the open scripts, and two
// commands run the whole check of a folder and the server's mend of a script.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { parseOutput, summaryText, runLanguage, extList } = require('./scencheck-all-output');
const { scriptGlobs, associationEntries, mergeAssociations, reportGlob } = require('./script-patterns');
const { FolderFindings } = require('./folder-findings');
const { ScriptDocuments } = require('./script-documents');
const session = require('./server-session');

const LANGUAGE = 'scenario';
const REPORT_LANGUAGE = 'scencheck-report';
const OUR_LANGUAGES = [LANGUAGE, REPORT_LANGUAGE];
const FIX_ALL = 'source.fixAll.scencheck';
// As the manifest's default of scencheck.files and its filenamePatterns.
const DEFAULT_FILES = ['**/{scenario,シナリオ}/**/*.txt'];

let context;
let client;
let selector = [];
let folderFindings;
let scriptDocuments;

// A folder's patterns (its own setting, else the workspace's or the
// user's), or, with no folder, the workspace's or the user's.
function filePatterns(folder) {
  const patterns = vscode.workspace.getConfiguration('scencheck', folder && folder.uri).get('files');
  return Array.isArray(patterns) && patterns.length > 0 ? patterns : DEFAULT_FILES;
}

function fileFolders() {
  return (vscode.workspace.workspaceFolders || []).filter((folder) => folder.uri.scheme === 'file');
}

// The scripts' globs, as files.associations and the document selector
// both take them: each folder's patterns anchored to that folder; in a
// window without one, the patterns that hold anywhere.
function allScriptGlobs() {
  const folders = fileFolders();
  if (folders.length === 0) return scriptGlobs(filePatterns(undefined), []);
  const globs = [];
  for (const folder of folders) {
    for (const glob of scriptGlobs(filePatterns(folder), [folder.uri.fsPath])) {
      if (!globs.includes(glob)) globs.push(glob);
    }
  }
  return globs;
}

function matchesGlobs(globs, document) {
  if (globs.length === 0) return false;
  return vscode.languages.match(globs.map((pattern) => ({ scheme: 'file', pattern })), document) > 0;
}

// Whether the language server checks the document.
function isLive(document) {
  return selector.length > 0 && vscode.languages.match(selector, document) > 0;
}

function scriptExtensions(document) {
  const exts = extList(filePatterns(vscode.workspace.getWorkspaceFolder(document.uri)));
  return exts ? exts.split(',') : null;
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
  selector = allScriptGlobs().map((pattern) => ({ scheme: 'file', language: LANGUAGE, pattern }));
  if (!fs.existsSync(command)) {
    vscode.window.showErrorMessage(vscode.l10n.t(
      'scencheck: {0} not found: set scencheck.server.path to a scencheck-all that has --lsp.', command));
    session.setServerState('stopped');
    return;
  }
  // The server's texts in VS Code's display language, whatever locale the
  // client library reports.
  const args = ['--lsp', '--lang', runLanguage(vscode.env.language)];
  client = new LanguageClient('scencheck', 'scencheck', session.serverOptions(command, args), {
    documentSelector: selector.concat([{ scheme: 'untitled', language: LANGUAGE }]),
    outputChannel: session.outputChannel(),
    // The limit at start, and again whenever the scencheck settings change.
    initializationOptions: { maxDiagnostics: vscode.workspace.getConfiguration('scencheck').get('maxDiagnostics') },
    synchronize: { configurationSection: 'scencheck' },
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

// The entries of ours in files.associations at one target, made these.
async function setAssociations(target, ours) {
  const current = vscode.workspace.getConfiguration('files').inspect('associations');
  const value = target === vscode.ConfigurationTarget.Global ? current.globalValue : current.workspaceValue;
  const next = mergeAssociations(value, ours, OUR_LANGUAGES);
  if (JSON.stringify(next) === JSON.stringify(value || {})) return;
  const update = Object.keys(next).length > 0 ? next : undefined;
  await vscode.workspace.getConfiguration('files').update('associations', update, target);
}

// Files the patterns claim open as Shift-JIS through files.associations,
// the manifest's default aside. The user's patterns that hold anywhere go
// to the user's settings; those anchored to folders name the folders'
// paths, and go to the workspace's, so that no other window's differ.
async function syncAssociations() {
  const defaults = associationEntries(DEFAULT_FILES, LANGUAGE, REPORT_LANGUAGE);
  const userPatterns = vscode.workspace.getConfiguration('scencheck').inspect('files').globalValue;
  const user = associationEntries(scriptGlobs(userPatterns, []), LANGUAGE, REPORT_LANGUAGE);
  const workspace = associationEntries(allScriptGlobs(), LANGUAGE, REPORT_LANGUAGE);
  for (const glob of Object.keys(workspace)) {
    if (glob in user || glob in defaults) delete workspace[glob];
  }
  for (const glob of Object.keys(defaults)) delete user[glob];
  await setAssociations(vscode.ConfigurationTarget.Global, user);
  if (vscode.workspace.workspaceFolders) await setAssociations(vscode.ConfigurationTarget.Workspace, workspace);
}

function syncAssociationsOrSay() {
  return syncAssociations().catch((error) => {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: cannot set files.associations: {0}', error.message));
  });
}

// The patterns changed, or the folders: associations, selector and the
// open documents follow.
async function patternsChanged() {
  await syncAssociationsOrSay();
  await restartClient();
  vscode.workspace.textDocuments.forEach((document) => scriptDocuments.opened(document));
}

function pickFolder() {
  const folders = vscode.workspace.workspaceFolders || [];
  if (folders.length <= 1) return Promise.resolve(folders[0]);
  return vscode.window.showWorkspaceFolderPick({ placeHolder: vscode.l10n.t('The folder to check') });
}

// scencheck-all's run on a folder or a file, writing nothing beside the
// scripts: { result, output } with the output read, or { result } alone
// when it could not be started.
async function runCheck(target, folder) {
  const language = runLanguage(vscode.env.language);
  const args = ['--no-reports', '--lang', language, '--format', 'jsonl'];
  const exts = extList(filePatterns(folder));
  if (exts) args.push('--ext', exts);
  args.push('--', target);
  const result = await run(serverPath(), args, folder ? folder.uri.fsPath : path.dirname(target));
  return result.error ? { result } : { result, output: parseOutput(result.stdout), language, exts };
}

// A file checked again for the folder findings: its findings, or null.
async function recheckFile(file) {
  const { output } = await runCheck(file, vscode.workspace.getWorkspaceFolder(vscode.Uri.file(file)));
  if (!output || !output.summary) return null;
  return output.findings.filter((finding) => path.resolve(path.dirname(file), finding.path) === file);
}

// A folder's files changed on disk are checked again.
const watched = new Set();
function watchFolder(folder) {
  if (watched.has(folder.uri.toString())) return;
  watched.add(folder.uri.toString());
  const watcher = vscode.workspace.createFileSystemWatcher(new vscode.RelativePattern(folder, '**/*'));
  context.subscriptions.push(watcher,
    watcher.onDidChange((uri) => folderFindings.changed(uri)),
    watcher.onDidCreate((uri) => folderFindings.changed(uri)),
    watcher.onDidDelete((uri) => folderFindings.deleted(uri)));
}

// Runs scencheck-all on the folder and gives its findings to the Problems
// panel, where they give way to the live ones of the scripts open.
async function checkWorkspaceFolder() {
  const folder = await pickFolder();
  if (!folder) {
    vscode.window.showInformationMessage(vscode.l10n.t('scencheck: open a folder first.'));
    return;
  }
  const root = folder.uri.fsPath;
  const { result, output, language, exts } = await vscode.window.withProgress(
    { location: vscode.ProgressLocation.Notification, title: vscode.l10n.t('scencheck: checking {0}', folder.name) },
    () => runCheck(root, folder));
  if (result.error) {
    vscode.window.showErrorMessage(vscode.l10n.t('scencheck: cannot run {0}: {1}', serverPath(), result.error.message));
    return;
  }
  folderFindings.show(root, exts ? exts.split(',') : null, output.findings);
  watchFolder(folder);
  const summary = output.summary ? summaryText(output.summary, language) : '';
  if (result.code === 2 && output.findings.length === 0) {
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

function watchDocuments() {
  const { workspace } = vscode;
  context.subscriptions.push(
    workspace.onDidOpenTextDocument((document) => {
      folderFindings.opened(document);
      scriptDocuments.opened(document);
    }),
    workspace.onDidSaveTextDocument((document) => folderFindings.changed(document.uri)),
    workspace.onDidCloseTextDocument((document) => folderFindings.changed(document.uri)),
    workspace.onDidChangeWorkspaceFolders(() => patternsChanged()),
    workspace.onDidChangeConfiguration(async (event) => {
      if (event.affectsConfiguration('scencheck.files')) {
        await patternsChanged();
      } else if (event.affectsConfiguration('scencheck.server.path')) {
        await restartClient();
      }
    }));
}

function activate(extensionContext) {
  context = extensionContext;
  folderFindings = new FolderFindings(vscode, { isLive, recheck: recheckFile });
  session.createSessionViews(context);
  scriptDocuments = new ScriptDocuments(vscode, {
    isScript: (document) => matchesGlobs(allScriptGlobs(), document),
    isClaimed: (document) => matchesGlobs(allScriptGlobs().flatMap((glob) => [glob, reportGlob(glob)]), document),
    extensions: scriptExtensions,
  });
  context.subscriptions.push(
    folderFindings,
    vscode.commands.registerCommand('scencheck.checkWorkspaceFolder', checkWorkspaceFolder),
    vscode.commands.registerCommand('scencheck.mendScript', mendScript),
    vscode.commands.registerCommand('scencheck.restartServer', restartClient));
  watchDocuments();
  require('./unsaved-characters').watchUnsavedCharacters(context);
  syncAssociationsOrSay();
  startClient();
  vscode.workspace.textDocuments.forEach((document) => scriptDocuments.opened(document));
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
