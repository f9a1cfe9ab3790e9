'use strict';
// Which files are scripts and which are reports: the globs that
// files.associations and the client's document selector both get from
// scencheck.files, and the rule by which a NAME_check.txt is a report. No
// vscode here, so that plain node tests it.
//
// VS Code matches a glob that holds a '/' against the file's absolute path,
// and one without against its name. A pattern of the setting is meant
// relative to its workspace folder, so each goes out as one of:
//   "*.ks", "**/x/*.ks"   anywhere: "**/*.ks", "**/x/*.ks"
//   "story/**/*.ks"       that folder's: "/home/me/game/story/**/*.ks"
// Both the association and the selector then match the same files, on the
// same path, with VS Code's own matcher.

const fs = require('fs');
const path = require('path');

const REPORT_SUFFIX = '_check.txt';

// Whether the pattern means the same in every folder: no '/' (a file name)
// or a leading "**/".
function isAnywhere(pattern) {
  return !pattern.includes('/') || pattern.startsWith('**/');
}

// A folder's path as the literal head of a glob: forward slashes, and each
// character a glob would take for its own in brackets ("a[1]" is "a[[]1[]]").
function globLiteral(folderPath) {
  return folderPath.replace(/\\/g, '/').replace(/\/+$/, '').replace(/[*?[\]{}]/g, '[$&]');
}

// The globs of one pattern: for the folders given, or, anchored to none,
// only the pattern that means the same everywhere.
function patternGlobs(pattern, folderPaths) {
  if (typeof pattern !== 'string' || pattern.trim() === '') return [];
  if (isAnywhere(pattern)) return [pattern.includes('/') ? pattern : `**/${pattern}`];
  const relative = pattern.replace(/^(\.\/|\/)+/, '');
  return folderPaths.map((folder) => `${globLiteral(folder)}/${relative}`);
}

// The globs of the patterns for the folders, each once, in order.
function scriptGlobs(patterns, folderPaths) {
  const globs = [];
  for (const pattern of Array.isArray(patterns) ? patterns : []) {
    for (const glob of patternGlobs(pattern, folderPaths)) {
      if (!globs.includes(glob)) globs.push(glob);
    }
  }
  return globs;
}

// The glob of the reports beside a glob's scripts: scencheck names the
// report of NAME.EXT, whatever EXT is, NAME_check.txt ("x/*.ks" gives
// "x/*_check.txt", "x/ev01.ks" "x/ev01_check.txt", "x/**" "x/**/*_check.txt").
function reportGlob(glob) {
  const slash = glob.lastIndexOf('/');
  const folder = glob.slice(0, slash + 1);
  const name = glob.slice(slash + 1);
  if (name === '**') return `${glob}/*${REPORT_SUFFIX}`;
  const stem = name.replace(/\.(?:\{[^{}/]*\}|[^./{}]*)$/, '');
  return `${folder}${stem === '' ? '*' : stem}${REPORT_SUFFIX}`;
}

// files.associations entries for the globs: the scripts' language, and the
// reports' for their reports, which, being longer, win where both match.
function associationEntries(globs, scriptLanguage, reportLanguage) {
  const entries = {};
  for (const glob of globs) {
    entries[glob] = scriptLanguage;
    const report = reportGlob(glob);
    if (!(report in entries)) entries[report] = reportLanguage;
  }
  return entries;
}

// The associations as they are, with the entries for our languages made
// these: entries of other languages stay, in their order.
function mergeAssociations(current, ours, ourLanguages) {
  const next = {};
  for (const [glob, language] of Object.entries(current || {})) {
    if (!ourLanguages.includes(language)) next[glob] = language;
  }
  return Object.assign(next, ours);
}

// The NAME of a NAME_check.txt (ASCII case ignored, as scencheck-all's
// walk does), or null for any other file name.
function reportStem(fileName) {
  const base = path.basename(fileName);
  if (base.length <= REPORT_SUFFIX.length) return null;
  if (base.slice(-REPORT_SUFFIX.length).toLowerCase() !== REPORT_SUFFIX) return null;
  return base.slice(0, -REPORT_SUFFIX.length);
}

// Whether the file is a report: named NAME_check.txt with its script,
// NAME.EXT for one of the extensions (".txt", ".ks", case ignored; any
// when extensions is null), beside it. A NAME_check.txt alone, or a
// NAME_check.ks, is a script.
function isReport(filePath, extensions, listFolder = fs.readdirSync) {
  const stem = reportStem(filePath);
  if (stem === null) return false;
  let names;
  try {
    names = listFolder(path.dirname(filePath));
  } catch (e) {
    return false;
  }
  const wanted = extensions ? extensions.map((ext) => ext.toLowerCase()) : null;
  return names.some((name) => {
    const ext = path.extname(name);
    if (ext === '' || name.slice(0, -ext.length) !== stem) return false;
    return wanted === null || wanted.includes(ext.toLowerCase());
  });
}

module.exports = {
  scriptGlobs, reportGlob, associationEntries, mergeAssociations, reportStem, isReport, isAnywhere,
};
