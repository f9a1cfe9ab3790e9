'use strict';
// What the extension reads from scencheck-all and hands it: the findings of
// its default output, and the --ext of the file patterns. No vscode here, so
// that plain node tests it.

// "PATH:LINE: error: TEXT", "PATH: warning: TEXT" (no line: an encoding
// warning, a "not checked" line). The path is the shortest prefix that fits,
// so a drive letter's colon ("C:\game\ev01.txt:5: ...") stays in it.
const WITH_LINE = /^(.+?):([1-9][0-9]*): (error|warning): (.*)$/;
const WITHOUT_LINE = /^(.+?): (error|warning): (.*)$/;

// Each finding of the output: { path, line (1-based, 0 for none), severity, text }.
// Other lines (the summary) are no finding.
function parseFindings(output) {
  const findings = [];
  for (const raw of output.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    let m = WITH_LINE.exec(line);
    if (m) {
      findings.push({ path: m[1], line: Number(m[2]), severity: m[3], text: m[4] });
      continue;
    }
    m = WITHOUT_LINE.exec(line);
    if (m) findings.push({ path: m[1], line: 0, severity: m[2], text: m[3] });
  }
  return findings;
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

module.exports = { parseFindings, extList, reportPattern };
