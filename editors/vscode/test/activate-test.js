'use strict';
// Loads the extension as VS Code would, from EXTENSION_DIR (a packed copy,
// with its node_modules and bin/), against a stand-in for the vscode module,
// and checks what activate starts and registers:
//   node activate-test.js EXTENSION_DIR [PLATFORM]
// PLATFORM (win32, linux) is the one the package was made for.
const assert = require('assert');
const Module = require('module');
const path = require('path');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..'));
if (process.argv[3]) Object.defineProperty(process, 'platform', { value: process.argv[3] });
const manifest = require(path.join(root, 'package.json'));

// Whatever the client library touches at load time and in its constructor:
// any name is a class that builds more of the same.
function anything() {
  const target = function () {};
  return new Proxy(target, {
    get: (t, key) => (key in t ? t[key] : key === 'then' ? undefined : anything()),
    apply: () => anything(),
    construct: () => anything(),
  });
}

function fakeVscode(settings, log, folders) {
  const disposable = { dispose() {} };
  const vscode = {
    // The oldest VS Code the manifest allows: the client library checks it.
    version: manifest.engines.vscode.replace(/^\^/, ''),
    env: { language: 'en' },
    l10n: { t: (message, ...args) => message.replace(/\{(\d+)\}/g, (_, i) => String(args[i])) },
    ConfigurationTarget: { Global: 1, Workspace: 2, WorkspaceFolder: 3 },
    workspace: {
      workspaceFolders: folders,
      textDocuments: [],
      getWorkspaceFolder: () => (folders || [])[0],
      getConfiguration: (section) => ({
        get: (key) => settings[`${section}.${key}`],
        inspect: (key) => ({ globalValue: settings[`${section}.${key}`] }),
        update: async (key, value, target) => log.updates.push({ key: `${section}.${key}`, value, target }),
      }),
      onDidChangeConfiguration: () => disposable,
    },
    commands: {
      registerCommand: (name) => {
        log.commands.push(name);
        return disposable;
      },
    },
    languages: {
      createDiagnosticCollection: () => ({ dispose() {}, clear() {}, set() {} }),
      createLanguageStatusItem: () => ({ dispose() {} }),
    },
    window: {
      activeTextEditor: undefined,
      createOutputChannel: () => ({ appendLine() {}, dispose() {} }),
      showErrorMessage: (text) => log.errors.push(text),
      showInformationMessage: () => {},
    },
  };
  for (const name of ['workspace', 'commands', 'languages', 'window']) vscode[name] = withFallback(vscode[name]);
  return withFallback(vscode);
}

function withFallback(object) {
  return new Proxy(object, { get: (t, key) => (key in t ? t[key] : anything()) });
}

// Activates a fresh load of the extension with these settings and returns
// what it did; the language server itself is not started.
function activateWith(settings, folders) {
  const log = { commands: [], errors: [], updates: [], clients: [] };
  const vscode = fakeVscode(settings, log, folders);
  const load = Module._load;
  Module._load = function (request, ...rest) {
    return request === 'vscode' ? vscode : load.call(this, request, ...rest);
  };
  try {
    for (const key of Object.keys(require.cache)) {
      if (key.startsWith(root + path.sep)) delete require.cache[key];
    }
    const extension = require(path.join(root, manifest.main));
    const { LanguageClient } = require(require.resolve('vscode-languageclient/node', { paths: [root] }));
    LanguageClient.prototype.start = function () {
      log.clients.push({ server: this._serverOptions.launch, options: this._clientOptions });
      return Promise.resolve();
    };
    extension.activate({ subscriptions: [], asAbsolutePath: (p) => path.join(root, p) });
  } finally {
    Module._load = load;
  }
  return log;
}

const bundled = path.join(root, 'bin', process.platform === 'win32' ? 'scencheck-all.exe' : 'scencheck-all');

// Each case's activation, with the settings it writes, settled.
async function main() {
  // With no setting: the bundled server, for the default patterns, and every
  // command of the manifest registered.
  {
    const log = activateWith({});
    assert.deepStrictEqual(log.errors, []);
    assert.strictEqual(log.clients.length, 1);
    assert.deepStrictEqual(log.clients[0].server, { command: bundled, args: ['--lsp', '--lang', 'en'] });
    assert.deepStrictEqual(log.clients[0].options.documentSelector,
      [{ scheme: 'file', language: 'scenario', pattern: '**/{scenario,シナリオ}/**/*.txt' },
        { scheme: 'untitled', language: 'scenario' }]);
    assert.deepStrictEqual(manifest.contributes.configuration.properties['scencheck.files'].default,
      ['**/{scenario,シナリオ}/**/*.txt']);
    assert.deepStrictEqual(log.commands.sort(),
      manifest.contributes.commands.map((c) => c.command).sort());
    assert.deepStrictEqual(log.updates, []);
    const languages = manifest.contributes.languages.map((l) => l.id);
    for (const event of manifest.activationEvents.filter((e) => e.startsWith('onLanguage:'))) {
      assert.ok(languages.includes(event.slice('onLanguage:'.length)), event);
    }
  }

  // The settings: the named server, and a selector and associations that
  // follow the patterns, each relative one anchored to the workspace folder,
  // with the reports kept apart: those that hold anywhere in the user's
  // settings, those that name the folder in the workspace's.
  {
    const game = { uri: { scheme: 'file', fsPath: path.join(path.sep, 'w', 'game') }, name: 'game' };
    const anchored = (p) => `${game.uri.fsPath.replace(/\\/g, '/')}/${p}`;
    const log = activateWith({
      'scencheck.server.path': bundled,
      'scencheck.files': ['story/**/*.ks', '*.txt'],
      'scencheck.maxDiagnostics': 250,
    }, [game]);
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepStrictEqual(log.errors, []);
    assert.strictEqual(log.clients[0].server.command, bundled);
    // The server's limit, at start and on every change of the section.
    assert.deepStrictEqual(log.clients[0].options.initializationOptions, { maxDiagnostics: 250 });
    assert.strictEqual(log.clients[0].options.synchronize.configurationSection, 'scencheck');
    assert.deepStrictEqual(log.clients[0].options.documentSelector.map((f) => f.pattern),
      [anchored('story/**/*.ks'), '**/*.txt', undefined]);
    assert.deepStrictEqual(log.updates, [{
      key: 'files.associations',
      target: 1,
      value: { '**/*.txt': 'scenario', '**/*_check.txt': 'scencheck-report' },
    }, {
      key: 'files.associations',
      target: 2,
      value: { [anchored('story/**/*.ks')]: 'scenario', [anchored('story/**/*_check.txt')]: 'scencheck-report' },
    }]);
  }

  // A server that is not there: said once, and no client.
  {
    const log = activateWith({ 'scencheck.server.path': path.join(root, 'no-such-server') });
    assert.strictEqual(log.clients.length, 0);
    assert.strictEqual(log.errors.length, 1);
    assert.match(log.errors[0], /no-such-server not found/);
  }

  console.log('activate-test: 3 passed, 0 failed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
