'use strict';
// One author's session in code-server with the packed extension installed:
//   node drive.js PACKAGES SESSION VSIX EXAMPLES SHOTS CHROMIUM
// A workspace with the README's settings holds examples/faults.txt under
// scenario/. The script opens as Shift JIS with CR LF and the grammar's
// colours, the Problems panel holds its four faults, the quick fix of the
// full-width command mark mends that line, and the saved file is the script
// with that one mark made half-width, byte for byte. story/a.ks, which the
// README's folder-relative pattern claims, opens as Shift JIS and is
// checked. An untitled scenario script is checked too, and a restart of the
// server logs no error.
// Screenshots go to SHOTS.
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');

const [packages, session, vsix, examples, shots, chromium] = process.argv.slice(2);
const { chromium: browserType } = require(path.join(packages, 'node_modules', 'playwright-core'));
const codeServer = path.join(packages, 'node_modules', '.bin', 'code-server');

// story/a.ks: a comment line, then a command with a full-width mark, in
// Shift-JIS: '/' 第二話 CR LF ＃bg 01 CR LF.
const STORY_SCRIPT = Buffer.concat([
  Buffer.from('/'), Buffer.from([0x91, 0xe6, 0x93, 0xf1, 0x98, 0x62]), Buffer.from('\r\n'),
  Buffer.from([0x81, 0x94]), Buffer.from('bg 01\r\n'),
]);

// The colours of VS Code's default dark theme (Dark Modern) for the scopes.
const COMMENT = 'rgb(106, 153, 85)';
const INVALID = 'rgb(244, 71, 71)';

function workspace() {
  fs.rmSync(session, { recursive: true, force: true });
  const game = path.join(session, 'game');
  fs.mkdirSync(path.join(game, 'scenario'), { recursive: true });
  fs.mkdirSync(path.join(game, '.vscode'));
  fs.mkdirSync(path.join(session, 'data', 'User'), { recursive: true });
  fs.copyFileSync(path.join(examples, 'faults.txt'), path.join(game, 'scenario', 'faults.txt'));
  fs.mkdirSync(path.join(game, 'story'));
  fs.writeFileSync(path.join(game, 'story', 'a.ks'), STORY_SCRIPT);
  fs.writeFileSync(path.join(game, '.vscode', 'settings.json'), JSON.stringify({
    'scencheck.files': ['**/{scenario,シナリオ}/**/*.txt', 'story/**/*.ks'],
  }, null, 2));
  fs.writeFileSync(path.join(session, 'data', 'User', 'settings.json'), JSON.stringify({
    'workbench.startupEditor': 'none',
    'workbench.colorTheme': 'Default Dark Modern',
    'security.workspace.trust.enabled': false,
    'files.autoSave': 'off',
    'telemetry.telemetryLevel': 'off',
    'extensions.autoCheckUpdates': false,
    'extensions.autoUpdate': false,
    'chat.disableAIFeatures': true,
    'git.openRepositoryInParentFolders': 'never',
    'workbench.secondarySideBar.defaultVisibility': 'hidden',
  }, null, 2));
  return game;
}

function codeServerArgs(...rest) {
  return ['--user-data-dir', path.join(session, 'data'), '--extensions-dir', path.join(session, 'extensions'), ...rest];
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts code-server and resolves once it listens.
function startCodeServer(port) {
  const child = childProcess.spawn(codeServer, codeServerArgs(
    '--auth', 'none', '--bind-addr', `127.0.0.1:${port}`, '--disable-telemetry',
    '--disable-update-check', '--disable-workspace-trust'), { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = fs.createWriteStream(path.join(session, 'code-server.log'));
  child.stdout.pipe(log);
  child.stderr.pipe(log);
  return new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`code-server ended with status ${code}; see ${session}/code-server.log`)));
    child.stdout.on('data', (chunk) => {
      if (/HTTP server listening/.test(chunk.toString())) resolve(child);
    });
  });
}

// Quick Open lists the files it has seen before its search answers: the
// row of the name is waited for, and then the editor's tab of it.
async function openFile(page, name) {
  await page.keyboard.press('Control+P');
  await page.locator('.quick-input-widget input').fill(name);
  await page.locator('.quick-input-list .monaco-list-row', { hasText: name }).first().click();
  await page.locator('.tabs-container .tab.active', { hasText: name }).waitFor();
  await page.locator('.monaco-editor .view-lines').first().waitFor();
}

function statusItem(page, id) {
  return page.locator(`[id="${id}"]`);
}

// Waits until the status bar item's text matches.
async function statusText(page, id, pattern) {
  const item = statusItem(page, id);
  await item.filter({ hasText: pattern }).waitFor({ timeout: 30000 });
  return (await item.innerText()).trim();
}

// The colour of the first token on the editor's line that holds text.
async function tokenColour(page, text) {
  const token = page.locator('.monaco-editor .view-line span span', { hasText: text }).first();
  return token.evaluate((node) => getComputedStyle(node).color);
}

async function problemsCount(page, label) {
  const problems = statusItem(page, 'status.problems');
  await page.waitForFunction(
    ([id, wanted]) => {
      const node = document.getElementById(id);
      const text = node && (node.getAttribute('aria-label') || node.textContent);
      return text && text.includes(wanted);
    }, ['status.problems', label], { timeout: 30000 });
  return problems.getAttribute('aria-label');
}

async function checkScript(page, game) {
  await openFile(page, 'faults.txt');
  assert.strictEqual(await statusText(page, 'status.editor.encoding', /Shift JIS/), 'Shift JIS');
  assert.strictEqual(await statusText(page, 'status.editor.eol', /CRLF/), 'CRLF');
  assert.strictEqual(await statusText(page, 'status.editor.mode', /Scenario script/), 'Scenario script');
  assert.strictEqual(await tokenColour(page, '第一話'), COMMENT, 'a comment line');
  assert.strictEqual(await tokenColour(page, '＃'), INVALID, 'a full-width command mark');
  await page.screenshot({ path: path.join(shots, 'grammar.png') });

  // Three errors and the one warning, as scencheck-all finds them.
  await problemsCount(page, 'Errors: 3, Warnings: 1');
  await page.keyboard.press('Control+Shift+M');
  const rows = page.locator('.markers-panel .monaco-list-row');
  await rows.filter({ hasText: 'コマンド命令が全角になっています' }).first().waitFor();
  await page.screenshot({ path: path.join(shots, 'problems.png') });

  await mendFullWidthCommand(page);
  await checkSavedBytes(page, path.join(game, 'scenario', 'faults.txt'));
}

async function mendFullWidthCommand(page) {
  await page.locator('.monaco-editor .view-lines').first().click();
  await page.keyboard.press('Control+G');
  await page.keyboard.type('6');
  await page.keyboard.press('Enter');
  const fix = page.locator('.action-widget .monaco-list-row', { hasText: "Mend: '＃'" });
  // The editor may take the key before the server's code actions are in:
  // the menu is asked for again until it shows.
  for (let tries = 1; ; ++tries) {
    await page.keyboard.press('Control+.');
    try {
      await fix.first().waitFor({ timeout: 5000 });
      break;
    } catch (error) {
      if (tries === 6) throw error;
      await page.keyboard.press('Escape');
    }
  }
  await page.screenshot({ path: path.join(shots, 'quick-fix.png') });
  await fix.first().click();
  await problemsCount(page, 'Errors: 2, Warnings: 1');
}

// The save writes the script back as Shift-JIS with its CR LF: only the
// mended mark differs.
async function checkSavedBytes(page, file) {
  const before = fs.readFileSync(file);
  await page.keyboard.press('Control+S');
  const deadline = Date.now() + 30000;
  while (fs.readFileSync(file).equals(before)) {
    if (Date.now() > deadline) throw new Error('the save did not reach the disk');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const mark = Buffer.from([0x81, 0x94]);  // ＃ in Shift-JIS
  const at = before.indexOf(Buffer.concat([Buffer.from('\r\n'), mark])) + 2;
  const expected = Buffer.concat([before.subarray(0, at), Buffer.from('#'), before.subarray(at + 2)]);
  assert.ok(at > 2, 'the script holds a full-width command mark after a line end');
  assert.ok(fs.readFileSync(file).equals(expected), 'the saved bytes are the script with the one mark mended');
}

// The .ks script the folder-relative pattern claims: Shift JIS, in the
// language, its text readable and its fault listed; closed, its problem
// goes with it.
async function checkStory(page) {
  await openFile(page, 'a.ks');
  assert.strictEqual(await statusText(page, 'status.editor.encoding', /Shift JIS/), 'Shift JIS');
  assert.strictEqual(await statusText(page, 'status.editor.mode', /Scenario script/), 'Scenario script');
  assert.strictEqual(await tokenColour(page, '第二話'), COMMENT, 'the comment line of a.ks');
  await problemsCount(page, 'Errors: 3, Warnings: 1');
  await page.keyboard.press('Control+W');
  await problemsCount(page, 'Errors: 2, Warnings: 1');
}

// A new untitled script in the language: CR LF, and it is checked.
async function checkUntitled(page) {
  await page.keyboard.press('F1');
  await page.locator('.quick-input-widget input').fill('>File: New Untitled Text File');
  await page.locator('.quick-input-list .monaco-list-row',
    { hasText: 'New Untitled Text File', hasNotText: 'Compare' }).first().click();
  await statusItem(page, 'status.editor.mode').click();
  await page.locator('.quick-input-widget input').fill('Scenario script');
  await page.locator('.quick-input-list .monaco-list-row', { hasText: 'Scenario script' }).first().waitFor();
  await page.keyboard.press('Enter');
  assert.strictEqual(await statusText(page, 'status.editor.eol', /CRLF/), 'CRLF');
  // The mended script keeps two errors and the warning; this is the third.
  await page.keyboard.type('＃bg 01');
  await problemsCount(page, 'Errors: 3, Warnings: 1');
  await page.locator('.markers-panel .monaco-list-row', { hasText: 'SC3' }).first().waitFor();
}

async function runCommand(page, title) {
  await page.keyboard.press('F1');
  await page.locator('.quick-input-widget input').fill(`>${title}`);
  await page.locator('.quick-input-list .monaco-list-row', { hasText: title }).first().click();
}

// A restart ends the server cleanly, logged as such in the one channel the
// extension keeps across starts, with no error.
async function checkRestart(page) {
  await runCommand(page, 'scencheck: Restart the Language Server');
  await runCommand(page, 'Output: Show Output Channels...');
  const channels = page.locator('.quick-input-list .monaco-list-row', { hasText: /^scencheck$/ });
  await channels.first().waitFor();
  assert.strictEqual(await channels.count(), 1, 'one scencheck output channel');
  await channels.first().click();
  const output = page.locator('.output-view .view-lines');
  await output.filter({ hasText: 'The language server ended (exit status 0).' }).waitFor({ timeout: 30000 });
  assert.doesNotMatch(await output.innerText(), /\[Error/);
}

async function main() {
  const game = workspace();
  fs.mkdirSync(shots, { recursive: true });
  const install = childProcess.spawnSync(codeServer, codeServerArgs('--install-extension', vsix), { encoding: 'utf8' });
  assert.strictEqual(install.status, 0, `code-server --install-extension: ${install.stdout}${install.stderr}`);
  const server = await startCodeServer(await freePort());
  const port = server.spawnargs[server.spawnargs.indexOf('--bind-addr') + 1];
  const browser = await browserType.launch({ executablePath: chromium, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    page.setDefaultTimeout(20000);
    await page.goto(`http://${port}/?folder=${encodeURIComponent(game)}`);
    await page.locator('.monaco-workbench').waitFor();
    try {
      await checkScript(page, game);
      await checkStory(page);
      await checkUntitled(page);
      await checkRestart(page);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'failure.png') }).catch(() => {});
      fs.writeFileSync(path.join(session, 'failure.html'), await page.content().catch(() => ''));
      throw error;
    }
    console.log('code-server test: the encoding, the grammar, the problems, the quick fix, the saved bytes, '
      + 'a folder-relative .ks script, an untitled script and a restart passed');
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.error(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
