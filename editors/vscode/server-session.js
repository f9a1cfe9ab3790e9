'use strict';
// What the language server's session shows: one output channel for every
// start of the server, the server spawned here so that its clean exit is
// logged as such (the client library logs every exit as an error), and a
// language status item with the server's state, the script's findings and
// the encoding it is read and saved in.
const childProcess = require('child_process');
const vscode = require('vscode');

const LANGUAGE = 'scenario';
// vscode-languageclient's State: Stopped 1, Running 2, Starting 3.
const STATE_TEXT = { 1: 'stopped', 2: 'running', 3: 'starting' };
const ENCODING_NAMES = { shiftjis: 'Shift JIS', utf8: 'UTF-8', utf8bom: 'UTF-8 with BOM' };

let channel;
let status;
let serverState = 'stopped';

function outputChannel() {
  return channel;
}

// The server options of a LanguageClient: a function that spawns command
// with args, and says in the output channel how the process ended. The
// launch is kept on the function for those who read the options.
function serverOptions(command, args) {
  const start = () => new Promise((resolve, reject) => {
    const child = childProcess.spawn(command, args, { windowsHide: true });
    child.once('error', reject);
    child.once('spawn', () => resolve(child));
    child.once('exit', (code, signal) => logExit(code, signal));
  });
  start.launch = { command, args };
  return start;
}

function logExit(code, signal) {
  if (code === 0) {
    channel.appendLine(vscode.l10n.t('The language server ended (exit status 0).'));
  } else if (signal) {
    channel.appendLine(vscode.l10n.t('[Error] The language server ended on signal {0}.', signal));
  } else {
    channel.appendLine(vscode.l10n.t('[Error] The language server ended with exit status {0}.', code));
  }
}

// The encoding VS Code reads and saves the document in: its own where this
// VS Code says it, else the setting.
function encodingOf(document) {
  const id = document.encoding
    || vscode.workspace.getConfiguration('files', { uri: document.uri, languageId: document.languageId }).get('encoding');
  return ENCODING_NAMES[id] || id || '';
}

function updateStatus() {
  if (!status) return;
  status.text = vscode.l10n.t('scencheck: {0}', stateText(serverState));
  const document = vscode.window.activeTextEditor && vscode.window.activeTextEditor.document;
  if (!document || document.languageId !== LANGUAGE) {
    status.detail = '';
    status.severity = vscode.LanguageStatusSeverity.Information;
    return;
  }
  const findings = vscode.languages.getDiagnostics(document.uri).length;
  const encoding = encodingOf(document);
  status.detail = vscode.l10n.t('{0} findings, {1}', findings, encoding);
  status.severity = serverState === 'stopped' ? vscode.LanguageStatusSeverity.Error
    : encoding !== ENCODING_NAMES.shiftjis ? vscode.LanguageStatusSeverity.Warning
      : vscode.LanguageStatusSeverity.Information;
}

function stateText(state) {
  if (state === 'running') return vscode.l10n.t('running');
  if (state === 'starting') return vscode.l10n.t('starting');
  return vscode.l10n.t('stopped');
}

// Follows a client's state changes in the status item.
function watchClient(client) {
  setServerState('starting');
  client.onDidChangeState((event) => setServerState(STATE_TEXT[event.newState] || 'stopped'));
}

function setServerState(state) {
  serverState = state;
  updateStatus();
}

// The channel and the status item, made once an activation.
function createSessionViews(context) {
  channel = vscode.window.createOutputChannel('scencheck');
  status = vscode.languages.createLanguageStatusItem('scencheck.status', { language: LANGUAGE });
  status.name = 'scencheck';
  status.command = { command: 'scencheck.restartServer', title: vscode.l10n.t('Restart') };
  context.subscriptions.push(
    channel,
    status,
    vscode.window.onDidChangeActiveTextEditor(updateStatus),
    vscode.languages.onDidChangeDiagnostics(updateStatus));
  updateStatus();
}

module.exports = { createSessionViews, outputChannel, serverOptions, watchClient, setServerState };
