'use strict';
// What the extension reads from scencheck-all and hands it: the findings and
// counts of its JSON output, and the --ext of the file patterns. No vscode here, so
// that plain node tests it.

// `scencheck-all --format json` writes JSON Lines: one object a record
// ({ kind, path, line, severity, code, message, ... }) and the counts last
// ({ kind: "summary", checked, withFindings, findings, notChecked, ... }).

// The findings and the counts of the output: findings as
// { path, line (1-based, 0 for none), severity, text }, one for each
// record that is an error or a warning; summary null when the output has
// none (the run stopped short). A line that is no JSON object is skipped.
function parseOutput(output) {
  const findings = [];
  let summary = null;
  for (const line of output.split('\n')) {
    if (line.trim() === '') continue;
    let record;
    try {
      record = JSON.parse(line);
    } catch (e) {
      continue;
    }
    if (record === null || typeof record !== 'object') continue;
    if (record.kind === 'summary') {
      summary = record;
    } else if (record.severity === 'error' || record.severity === 'warning') {
      findings.push({
        path: String(record.path),
        line: Number.isInteger(record.line) ? record.line : 0,
        severity: record.severity,
        text: String(record.message),
      });
    }
  }
  return { findings, summary };
}

// The language the run's messages are asked in: VS Code's own, as the
// language server takes it from the editor.
function runLanguage(vscodeLanguage) {
  return /^ja\b/i.test(vscodeLanguage || '') ? 'ja' : 'en';
}

// The counts as the run's own summary line words them in that language.
function summaryText(summary, language = 'en') {
  if (language === 'ja') {
    return `チェックしたスクリプト ${summary.checked} 件、指摘のあるスクリプト ${summary.withFindings} 件、`
      + `指摘 ${summary.findings} 件、チェックできなかったもの ${summary.notChecked} 件`;
  }
  const counted = (n, one, other) => `${n} ${n === 1 ? one : other}`;
  return `${counted(summary.checked, 'script', 'scripts')} checked, ${summary.withFindings} with findings, `
    + `${counted(summary.findings, 'finding', 'findings')}, ${summary.notChecked} not checked`;
}

// The extensions the patterns end in, as --ext takes them (".txt,.ks"), or
// null when some pattern does not end in "*.EXT" or "*.{A,B}": then
// scencheck-all's own default holds.
function extList(patterns) {
  const exts = new Set();
  for (const pattern of patterns) {
    const m = /\*\.(?:([A-Za-z0-9_-]+)|\{([A-Za-z0-9_,-]+)\})$/.exec(pattern);
    if (!m) return null;
    for (const ext of (m[1] || m[2]).split(',')) {
      if (ext !== '') exts.add('.' + ext.toLowerCase());
    }
  }
  return exts.size > 0 ? [...exts].join(',') : null;
}

// The pattern of the reports among a pattern's files ("x/*.txt" gives
// "x/*_check.txt"), or null. Being longer, it wins over the script's pattern
// in files.associations, so that a report never opens as a script.
function reportPattern(pattern) {
  const m = /^(.*)\*(\.[^/*]+)$/.exec(pattern);
  return m ? `${m[1]}*_check${m[2]}` : null;
}

module.exports = { parseOutput, summaryText, runLanguage, extList, reportPattern };
