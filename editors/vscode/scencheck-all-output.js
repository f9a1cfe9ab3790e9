'use strict';
// What the extension reads from scencheck-all and hands it: the findings and
// counts of its JSON output, and the --ext of the file patterns. No vscode here, so
// that plain node tests it.

// `scencheck-all --format jsonl` writes JSON Lines: one object a record
// ({ kind, path, line, startColumn, endColumn, severity, code, message })
// and the counts last ({ kind: "summary", checked, withFindings, ... }).
// Columns count UTF-16 code units from 1, the end's one past the last.

// A count of the record's, or 0 where it has none (null).
function count(value) {
  return Number.isInteger(value) && value > 0 ? value : 0;
}

// The findings and the counts of the output: findings as
// { path, line, startColumn, endColumn (1-based, 0 for none), severity,
// code, text }, one for each record that is an error or a warning;
// summary null when the output has none (the run stopped short). A line
// that is no JSON object is skipped.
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
        line: count(record.line),
        startColumn: count(record.startColumn),
        endColumn: count(record.endColumn),
        severity: record.severity,
        code: typeof record.code === 'string' ? record.code : '',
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

// Where a finding goes in its script, 0-based as VS Code counts: a finding
// of no line on the first, of no column from the line's start, of no end
// to the line's end (end null).
function findingRange(finding) {
  const line = Math.max(finding.line - 1, 0);
  const start = finding.line > 0 && finding.startColumn > 0 ? finding.startColumn - 1 : 0;
  const end = finding.line > 0 && finding.endColumn > finding.startColumn ? finding.endColumn - 1 : null;
  return { line, start, end };
}

module.exports = { parseOutput, summaryText, runLanguage, extList, findingRange };
