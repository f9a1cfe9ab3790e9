'use strict';
// Every text the extension shows has its English and its Japanese, with the
// same placeholders: each %key% of package.json in package.nls.json and
// package.nls.ja.json, each vscode.l10n.t message of the sources in
// l10n/bundle.l10n.ja.json, and neither file holds a text nothing uses.
//   node l10n-test.js [EXTENSION_DIR]
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..'));
const read = (name) => fs.readFileSync(path.join(root, name), 'utf8');
const placeholders = (text) => (text.match(/\{\d+\}/g) || []).sort();

function manifestKeys() {
  return [...read('package.json').matchAll(/"%([^"%]+)%"/g)].map((m) => m[1]);
}

function sourceMessages() {
  const sources = fs.readdirSync(root).filter((name) => name.endsWith('.js'));
  const messages = [];
  for (const name of sources) {
    for (const m of read(name).matchAll(/l10n\.t\(\s*'((?:[^'\\]|\\.)*)'/g)) messages.push(m[1]);
  }
  return messages;
}

function checkTable(name, table, used, english) {
  assert.deepStrictEqual(Object.keys(table).filter((key) => !used.includes(key)), [], `${name}: unused`);
  for (const key of used) {
    assert.ok(key in table, `${name} lacks "${key}"`);
    assert.deepStrictEqual(placeholders(table[key]), placeholders(english(key)), `${name}: "${key}"`);
  }
}

const keys = manifestKeys();
const english = JSON.parse(read('package.nls.json'));
checkTable('package.nls.json', english, keys, (key) => english[key]);
checkTable('package.nls.ja.json', JSON.parse(read('package.nls.ja.json')), keys, (key) => english[key]);
const messages = sourceMessages();
assert.ok(messages.length > 0, 'the sources hold vscode.l10n.t messages');
checkTable('l10n/bundle.l10n.ja.json', JSON.parse(read('l10n/bundle.l10n.ja.json')), messages, (key) => key);
console.log(`l10n-test: ${keys.length} manifest texts and ${messages.length} messages in both languages`);
